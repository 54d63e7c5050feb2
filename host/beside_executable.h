// The names of the files that lie beside the executable: the settings file
// and the service run's log take the executable's path with another
// extension. No system calls, so it is tested natively.
#pragma once

#include <cstddef>

// `modulePath` with its file-name extension (from the last "." of the file
// name on) replaced by `extension`; a name without one gets `extension`
// appended. A dot in a directory name does not count. False, with `buffer`
// empty, when the result does not fit `size`.
bool besideExecutable(const char* modulePath, const char* extension, char* buffer, size_t size);
