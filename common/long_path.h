// The long form of a path (no 8.3 component), as the host and the uninstaller
// compare the paths of programs: C:\PROGRA~1\... names the same file as the
// path spelt out.
#pragma once

#include <windows.h>

// The longest path compared, with its zero byte.
const DWORD longPathSize = 1024;

// The long form of `path` into `out` (`size` bytes): of the whole path when it
// exists, else of its directory with the last component as it is; else `path`
// as it is. False when even that does not fit.
bool longPathForm(const char* path, char* out, DWORD size);
