// The uninstaller's rules for what it removes and in which order: the paths it
// forms below the directory of its executable, and the removal of the listed
// files and directories through file operations that are passed in. No system
// call, so the rules build and are tested without Windows.
#pragma once

#include <cstddef>

#include "uninstall_data.h"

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

// True for a name that cannot reach outside the install directory: no colon
// (so no drive letter or stream name) and no component that Windows would read
// as the parent directory. Components are separated by '\' or '/'; a component
// of dots and blanks only, with two dots or more, counts as ".." because
// Windows drops trailing dots and blanks from a component.
bool isSafeRelativeName(const char* name);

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

// The file operations the removal uses: DeleteFileA, RemoveDirectoryA and a
// test of GetFileAttributesA on Windows. The results of the first two are not
// looked at.
struct RemovalOperations {
  void (*deleteFile)(const char* path, void* context);
  void (*removeDirectory)(const char* path, void* context);
  // True when the attributes of `path` can be read and show a reparse point:
  // a junction, a symbolic link or a mount point.
  bool (*isLink)(const char* path, void* context);
  void* context;
};

// For each listed file, whether the directory that holds it is tried right
// after it (1) or not (0). A holding directory is tried once, after the last
// listed file it directly holds, which leaves the same tree as a try after
// every file: a directory can only be removed once it is empty, and nothing
// puts anything into it. Only another directory's try can tell the two orders
// apart, and only the try of the directory that holds it: so before each try
// of a directory, each directory inside it whose files are not all done yet
// is tried once more, after its last file listed before that try. False when
// there is no memory for the plan.
bool planDirectoryAttempts(const char* installDirectory, const UninstallNameList& files, unsigned char* attempts);

// The removal of what the data lists: each listed file, its ".bat" twin
// when it is a ".cmd" name, the directory that holds it as planned (after every
// file when there is no memory for a plan); then each listed directory. Names
// that are unsafe or would not fit are skipped, and so is every name whose
// path passes through a link below the install directory; a file, twin or
// listed directory that is itself a link is left alone. A user who may write
// into the install directory can thus not make the removal reach elsewhere by
// planting a link before it starts.
void removeListedNames(const char* installDirectory, const UninstallData& data, const RemovalOperations& operations);
