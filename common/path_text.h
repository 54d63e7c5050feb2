// Windows paths as text: no system call.
#pragma once

#include <cstddef>

// Windows takes '/' for '\' in a path.
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// True for a name that cannot reach outside the directory it is taken
// relative to (the installation directory): no colon (so no drive letter or
// stream name) and no component that Windows would read as the parent
// directory. Components are separated by '\' or '/'; a component of dots and
// blanks only, with two dots or more, counts as ".." because Windows drops
// trailing dots and blanks from a component. The uninstaller skips a listed
// name that is not safe, and the append tool refuses it.
bool isSafeRelativeName(const char* name);

// The file name of `path`: what follows its last separator ('\' or '/'),
// the whole path when it has none.
const char* fileNameOf(const char* path);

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
