// Windows paths as text: no system call.
#pragma once

#include <cstddef>

// Windows takes '/' for '\' in a path.
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// The directory part of `path`: everything before its last backslash, and
// that backslash too when `withBackslash`. False, with `directory` empty, when
// the path has no backslash or the part does not fit `size` bytes. `directory`
// may be `path` itself.
bool directoryOfPath(const char* path, bool withBackslash, char* directory, size_t size);
