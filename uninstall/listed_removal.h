// The uninstaller's rules for what it removes and in which order: the removal
// of the listed files and directories, at the paths of removal_paths.h, through
// file operations that are passed in. No system call, so the rules build and
// are tested without Windows.
#pragma once

#include "uninstall_data.h"

// Called by a directory listing for each entry but "." and "..": its name and
// whether it is a reparse point.
typedef void (*ListedEntry)(const char* name, bool link, void* sink);

// The file operations the removal uses: DeleteFileA, RemoveDirectoryA, a test
// of GetFileAttributesA and a FindFirstFileA listing on Windows.
struct RemovalOperations {
  // True when the name is gone afterwards, or was never there; false when it
  // still exists (in use, access denied).
  bool (*deleteFile)(const char* path, void* context);
  // Its result is not looked at: only an empty directory goes.
  void (*removeDirectory)(const char* path, void* context);
  // True when `path` is to be left alone: its attributes show a reparse point
  // (a junction, a symbolic link, a mount point), or they cannot be read for
  // any reason but the name's absence (file or path not found).
  bool (*mustLeaveAlone)(const char* path, void* context);
  // Lists `directory` (no trailing backslash), calling `entry` for each entry.
  // False when the listing cannot be made whole; what it gave is then not
  // used. May be null: every name is then read on its own with mustLeaveAlone.
  bool (*listDirectory)(const char* directory, ListedEntry entry, void* sink, void* context);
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
// listed directory that is itself a link, or whose attributes cannot be read,
// is left alone. A user who may write into the install directory can thus not
// make the removal reach elsewhere by planting a link before it starts.
//
// Gives how many files (listed ones and ".bat" twins) still exist after their
// deletion was tried: in use, access denied. A name that was never there, and
// one that was skipped, is not counted.
uint32_t removeListedNames(const char* installDirectory, const UninstallNameList& files,
                           const UninstallNameList& directories, const RemovalOperations& operations);

inline uint32_t removeListedNames(const char* installDirectory, const UninstallData& data,
                                  const RemovalOperations& operations) {
  return removeListedNames(installDirectory, data.fileNames, data.directoryNames, operations);
}
