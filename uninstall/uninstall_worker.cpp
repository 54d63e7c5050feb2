// The removal, step by step: reads the appended data and removes the product;
// a step that fails is skipped silently, and what stayed is counted for the
// last box or the silent run's exit code.
#include <windows.h>

#include "dde_client.h"
#include "listed_removal.h"
#include "program_group_folders.h"
#include "registry_tree.h"
#include "removal_outcome.h"
#include "removal_paths.h"
#include "self_removal.h"
#include "service_removal.h"
#include "uninstall_data.h"
#include "uninstall_worker.h"
#include "uninstaller_window.h"
#include "windows_process.h"
#include "windows_removal.h"

namespace {

// The directory of the executable, ending in a backslash; only the thread
// that removes touches it.
char InstallDirectory[removalPathSize];

const char uninstallParentKey[] = ULVANE_UNINSTALL_PARENT_KEY;
const char uninstallKey[] = ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME;

// True when the key is gone afterwards. One that cannot be opened for any
// reason but its absence is still there.
bool removeUninstallEntry() {
  HKEY parent = openRegistryPath(HKEY_LOCAL_MACHINE, uninstallParentKey);
  // With no key this only makes one harmless deletion attempt.
  deleteRegistryTree(parent, ULVANE_UNINSTALL_KEY_NAME);
  if (parent) RegCloseKey(parent);
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_QUERY_VALUE, &key);
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  return opened == ERROR_FILE_NOT_FOUND;
}

// Each name that goes at restart, by its path, for the last box.
void noteFate(const ListedNameReport& report, void* context) {
  if (report.fate == ListedFate::scheduled) noteScheduledName(*static_cast<RemovalOutcome*>(context), report.path);
}

// Reads the data and removes the product: false, with nothing removed, when
// the data is unreadable or damaged.
bool removeProduct(RemovalOutcome* outcome) {
  char executablePath[removalPathSize];
  UninstallData data;
  // A path cut short would name another file: treated like unreadable data.
  if (!modulePath(nullptr, executablePath, sizeof executablePath) ||
      !installDirectoryOf(executablePath, InstallDirectory, sizeof InstallDirectory) ||
      !readUninstallData(executablePath, data))
    return false;

  // Stopped first, so that the host's files are no longer in use.
  outcome->serviceLeft = !removeProductService(InstallDirectory);
  ListedRemovalTally listed;
  listed.sink = noteFate;
  listed.sinkContext = outcome;
  removeListedNames(InstallDirectory, data, windowsRemoval, &listed);
  outcome->filesLeft = listed.filesLeft;
  outcome->namesLeftAlone = listed.leftAlone;
  outcome->directoriesLeft = listed.directoriesLeft;
  // Without a shell to talk to, the group's folders are cleared by hand.
  if (!removeProgramGroup()) {
    ListedRemovalTally group;
    group.sink = noteFate;
    group.sinkContext = outcome;
    outcome->groupLeft = !removeProgramGroupFolders(data.groupItemCaptions, windowsRemoval, &group);
  }
  data.clear();
  outcome->keyLeft = !removeUninstallEntry();
  outcome->selfRemovalLeft = !startSelfRemoval(executablePath, InstallDirectory);
  return true;
}

}  // namespace

DWORD reportExtractionFailure(HWND window) {
  MessageBoxA(window,
              "Could not extract un-installation data.\n"
              "The executable may have been corrupted.\n"
              "Please delete files and remove program group items manually.",
              "Uninstall Failed", MB_OK);
  PostMessageA(window, doneMessage, 0, 0);
  return 0;
}

DWORD WINAPI uninstallWorker(LPVOID parameter) {
  HWND window = static_cast<HWND>(parameter);
  RemovalOutcome outcome;
  if (!removeProduct(&outcome)) {
    reportExtractionFailure(window);
    return 0;
  }
  char text[finishedBoxTextSize];
  finishedBoxText(outcome, InstallDirectory, text, sizeof text);
  MessageBoxA(window, text, "Finished", MB_OK);
  // Posted, not sent: the window procedure ends the loop, the window stays.
  PostMessageA(window, WM_DESTROY, 0, 0);
  return 0;
}

int runSilentRemoval() {
  RemovalOutcome outcome;
  if (!removeProduct(&outcome)) return exitDataUnreadable;
  return silentExitCode(outcome);
}
