// The group's folders, found with the shell's SHGetSpecialFolderPathA and
// cleared through the removal of listed names.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "program_group_folders.h"
#include "program_group_items.h"
#include "removal_paths.h"

bool removeProgramGroupFolders(const UninstallNameList& captions, const RemovalOperations& operations,
                               ListedRemovalTally* tally) {
  ListedRemovalTally ownTally;
  ListedRemovalTally& counts = tally ? *tally : ownTally;
  const ListedRemovalTally before = counts;
  GroupItemFiles items;
  // Without memory for the item names nothing is known to have gone.
  if (!items.build(captions)) return false;
  const int folders[] = {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS};
  for (int csidl : folders) {
    // The Programs folder plays the part of the install directory: it ends in
    // a backslash and is not checked itself.
    char programs[removalPathSize] = "";
    if (!SHGetSpecialFolderPathA(nullptr, programs, csidl, FALSE)) continue;
    size_t length = strlen(programs);
    if (length == 0 || length + 2 > sizeof programs) continue;
    if (programs[length - 1] != '\\') memcpy(programs + length, "\\", 2);
    char group[removalPathSize];
    if (!formRemovalPath(programs, programGroupName, group, sizeof group)) continue;
    DWORD attributes = GetFileAttributesA(group);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    removeListedNames(programs, items.files, items.directories, operations, &counts);
  }
  return counts.filesLeft == before.filesLeft && counts.leftAlone == before.leftAlone &&
         counts.directoriesLeft == before.directoriesLeft;
}
