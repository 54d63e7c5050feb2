// The removal order UlvaneUninstall had before it tried each directory only
// once: the directory that holds a file is tried right after every file. The
// tests replay it, through the same file operations, to compare the trees
// that the two orders leave.
#pragma once

#include <string>
#include <vector>

#include "listed_removal.h"
#include "removal_paths.h"

inline void removeTryingAfterEveryFile(const std::string& installDirectory, const std::vector<std::string>& files,
                                       const std::vector<std::string>& directories,
                                       const RemovalOperations& operations) {
  const char* install = installDirectory.c_str();
  char path[removalPathSize], directory[removalPathSize];
  unsigned long error = 0;
  for (const std::string& name : files) {
    if (!formRemovalPath(install, name.c_str(), path, sizeof path)) continue;
    operations.deleteFile(path, &error, operations.context);
    if (switchToBatCompanion(path)) operations.deleteFile(path, &error, operations.context);
    if (holdingDirectoryToRemove(path, install, directory, sizeof directory))
      operations.removeDirectory(directory, &error, operations.context);
  }
  for (const std::string& name : directories)
    if (formRemovalPath(install, name.c_str(), path, sizeof path)) operations.removeDirectory(path, &error, operations.context);
}
