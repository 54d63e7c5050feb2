// The host's argument table: which run the first argument picks.
#pragma once

enum class HostRun { Service, Install, Uninstall, Update, Interactive, ShutdownTest, InvalidArgument };

// No argument: the service run. Otherwise the first argument, compared whole
// and ignoring the case of ASCII letters, in its "-" or "/" form, with
// "install", "uninstall", "update", "interactive" and "interactiveShutdown"
// in that order; further arguments are ignored. No system call: tested
// natively.
HostRun chooseHostRun(int argc, const char* const* argv);
