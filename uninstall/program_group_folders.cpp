// The group's folders, found with the shell's SHGetSpecialFolderPathA and
// cleared through the removal of listed names.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "program_group_folders.h"
#include "program_group_items.h"
#include "removal_paths.h"

namespace {

const int programsFolders[] = {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS};

// The Programs folder `csidl`, ending in a backslash, and the group's folder
// in it. False when the system gives no such folder or a path would not fit.
bool groupFolder(int csidl, char* programs, char* group) {
  programs[0] = '\0';
  if (!SHGetSpecialFolderPathA(nullptr, programs, csidl, FALSE)) return false;
  size_t length = strlen(programs);
  if (length == 0 || length + 2 > removalPathSize) return false;
  if (programs[length - 1] != '\\') memcpy(programs + length, "\\", 2);
  return formRemovalPath(programs, programGroupName, group, removalPathSize);
}

}  // namespace

bool programGroupFolderRemains() {
  for (int csidl : programsFolders) {
    char programs[removalPathSize];
    char group[removalPathSize];
    if (!groupFolder(csidl, programs, group)) continue;
    if (GetFileAttributesA(group) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return true;
  }
  return false;
}

bool removeProgramGroupFolders(const UninstallNameList& captions, const RemovalOperations& operations,
                               ListedRemovalTally* tally) {
  ListedRemovalTally ownTally;
  ListedRemovalTally& counts = tally ? *tally : ownTally;
  GroupItemFiles items;
  // Without memory for the item names nothing is known to have gone.
  if (!items.build(captions)) return false;
  // Nothing of a Programs folder goes at restart: that would need the
  // folder's own DACL replaced, and it is the user's.
  RemovalOperations now = operations;
  now.renameAside = nullptr;
  now.deleteAtRestart = nullptr;
  now.protectDirectory = nullptr;
  bool gone = true;
  for (int csidl : programsFolders) {
    // The Programs folder plays the part of the install directory: it ends
    // in a backslash and is not checked itself.
    char programs[removalPathSize];
    char group[removalPathSize];
    if (!groupFolder(csidl, programs, group)) continue;
    DWORD attributes = GetFileAttributesA(group);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const ListedRemovalTally before = counts;
    removeListedNames(programs, items.files, items.directories, now, &counts);
    // A folder that is gone holds no item, whatever the names of the items
    // that were left alone (one too long to form, say); one that stays
    // counts by what stayed of the group's items in it.
    if (GetFileAttributesA(group) == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
    }
    if (counts.filesLeft != before.filesLeft || counts.leftAlone != before.leftAlone ||
        counts.directoriesLeft != before.directoriesLeft)
      gone = false;
  }
  return gone;
}
