// The host's entry: settings first, then the run that the first argument picks.
#pragma once

// Gives the process exit code: 0 when the settings could not be loaded, 1
// otherwise.
int runHost(int argc, char** argv);
