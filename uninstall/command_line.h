// The uninstaller's one switch. No system call.
#pragma once

// True when one of the arguments (separated by blanks or tabs, double quotes
// around an argument removed) is "/S" or "-S", in either case: the silent run,
// with no box at all. Every other argument is ignored.
bool asksForSilentRun(const char* arguments);
