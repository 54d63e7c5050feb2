// The paths the uninstaller removes: those it forms below the directory of its
// executable, and the checks that keep them there. No system call, so the
// rules build and are tested without Windows. The removal of the listed names
// and its order are in listed_removal.h.
#pragma once

#include <cstddef>

#include "path_text.h"  // isSafeRelativeName

// Capacity of the install directory and of the removal path: at most 259
// characters and the terminating zero.
const size_t removalPathSize = 260;

// The executable's path cut directly after its last backslash, so it ends in
// one. False (and an empty `directory`) when the path has no backslash or the
// result would not fit `size` bytes.
bool installDirectoryOf(const char* executablePath, char* directory, size_t size);

// The install directory, a backslash unless it already ends in one, and the
// name with one leading backslash left out, into `path`. False, with `path`
// left empty, when the name is unsafe (see isSafeRelativeName) or the whole
// path would not fit `size` bytes; such a name is skipped, never cut short.
bool formRemovalPath(const char* installDirectory, const char* name, char* path, size_t size);

// The path ends in ".cmd", ignoring the case of ASCII letters.
bool hasCmdSuffix(const char* path);

// Replaces a ".cmd" ending (any case) with ".bat" in place. False, leaving the
// path as it was, when it has no such ending.
bool switchToBatCompanion(char* path);

// The directory that directly holds the file at `path`, without a trailing
// backslash, into `directory`, when that is not the install directory (compared
// ignoring the case of ASCII letters). False when it is the install directory,
// when the path has no backslash, or when it would not fit.
bool holdingDirectoryToRemove(const char* path, const char* installDirectory, char* directory, size_t size);

// Most directories a removal path can pass through below the install
// directory: each takes at least one character and a separator.
const size_t maxLinkChecks = removalPathSize / 2;

// The directories of `path` below the install directory that are checked for
// links before anything is removed through it, outermost first, each as the
// length of the prefix of `path` that names it, into `ends` (room for
// `maxLinkChecks`). Components end at '\' or '/'; an empty one (a doubled
// separator) names no directory, and no prefix ends in a separator, since a
// link read with a trailing backslash shows as the directory it leads to. The
// path's last component, the listed name itself, is not among them, and
// neither is the install directory. Directories up to `checkedDirectory` (a
// directory of this path already found to be no link, with all those above
// it; or "") are left out. Gives how many.
size_t directoriesToCheckForLinks(const char* installDirectory, const char* path, const char* checkedDirectory,
                                  size_t* ends);

// The name a listed file that is in use is renamed to before it is scheduled
// for deletion at the next restart: "~UlvaneRemoved<number>.tmp" in the same
// directory as `path`, so that a file of that name put there by a later
// installation is not the one that goes. False, with `aside` left empty,
// when `path` has no backslash or the result would not fit `size` bytes.
bool formAsideName(const char* path, unsigned number, char* aside, size_t size);
