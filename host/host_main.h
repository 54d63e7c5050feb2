// The host's entry: settings first, then the run that the first argument picks.
#pragma once

// "-install" or "-uninstall" that failed; one that succeeded gives 1, as
// every other run does.
const int registrationFailedExitCode = 2;

// Gives the process exit code: 0 when the settings could not be loaded, 2
// when "-install" or "-uninstall" failed, 1 otherwise.
int runHost(int argc, char** argv);
