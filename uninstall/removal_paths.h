// Forming the paths that the uninstaller removes, relative to the directory of
// its executable. No system call.
#pragma once

#include <cstddef>

// The executable's path cut directly after its last backslash (260 bytes).
bool installDirectoryOf(const char* executablePath, char* directory, size_t size);

// InstallDirectory + name (one leading backslash of the name left out) into
// `path` (260 bytes). False when the name is unsafe (see isSafeRelativeName) or
// the whole path would exceed 259 characters.
bool formRemovalPath(const char* installDirectory, const char* name, char* path, size_t size);

// A name that cannot reach outside the install directory: no ".." component,
// no drive letter or other colon.
bool isSafeRelativeName(const char* name);

// Ends in ".cmd", ignoring the case of ASCII letters.
bool hasCmdSuffix(const char* path);
