// The uninstaller's switches. No system call.
#pragma once

#include <cstddef>

// True when one of the arguments (separated by blanks or tabs, double quotes
// around an argument removed) is "/S" or "-S", in either case: the silent run,
// with no box at all. Every other argument is ignored.
bool asksForSilentRun(const char* arguments);

enum class LogSwitch { absent, given, unusable };

// The first argument that begins with "/LOG=" or "-LOG=" (in any case), split
// as above: `/LOG="C:\a b\x.log"` and `"/LOG=C:\a b\x.log"` alike. given, with
// the name after the equals sign in `path`, when it is not empty and fits
// `size` bytes; unusable (no log, and nothing else changes) when it is empty
// or too long; absent without such an argument. `path` is always terminated.
LogSwitch findLogSwitch(const char* arguments, char* path, size_t size);
