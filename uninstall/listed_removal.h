// The uninstaller's rules for what it removes and in which order: the removal
// of the listed files and directories, at the paths of removal_paths.h, through
// file operations that are passed in. No system call, so the rules build and
// are tested without Windows.
#pragma once

#include "uninstall_data.h"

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
