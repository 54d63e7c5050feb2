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

// The files beside an executable (the host's settings file and its log) take
// its path with another extension: `modulePath` with its file-name extension
// (from the last "." of the file name on) replaced by `extension`; a name
// without one gets `extension` appended. A dot in a directory name does not
// count. False, with `buffer` empty, when the result does not fit `size`.
// `buffer` may be `modulePath` itself.
bool besideExecutable(const char* modulePath, const char* extension, char* buffer, size_t size);
