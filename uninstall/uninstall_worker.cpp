// The removal, step by step: reads the appended data and removes the product;
// a step that fails is skipped silently, and what stayed is counted for the
// last box or the silent run's exit code.
#include <windows.h>

#include "dde_client.h"
#include "listed_removal.h"
#include "program_group_folders.h"
#include "removal_outcome.h"
#include "removal_paths.h"
#include "self_removal.h"
#include "service_removal.h"
#include "uninstall_data.h"
#include "uninstall_entry.h"
#include "uninstall_worker.h"
#include "uninstaller_window.h"
#include "windows_process.h"
#include "windows_removal.h"

namespace {

// The directory of the executable, ending in a backslash; only the thread
// that removes touches it.
char InstallDirectory[removalPathSize];

const size_t finishedTextSize = 1024;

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
  outcome->filesLeft = removeListedNames(InstallDirectory, data, windowsRemoval);
  // Without a shell that answers in time, the group's folders are cleared by
  // hand.
  if (!removeProgramGroup()) removeProgramGroupFolders(data.groupItemCaptions, windowsRemoval);
  data.clear();
  // The key in either view counts: both are the product's entry.
  bool ownViewGone = removeUninstallEntry();
  bool wideViewGone = removeUninstallEntryIn64BitView(executablePath);
  outcome->keyLeft = !ownViewGone || !wideViewGone;
  startSelfRemoval(executablePath, InstallDirectory);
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
  char text[finishedTextSize];
  finishedBoxText(outcome, InstallDirectory, text, sizeof text);
  MessageBoxA(window, text, "Finished", MB_OK);
  // Posted, not sent: the window procedure ends the loop, the window stays.
  PostMessageA(window, WM_DESTROY, 0, 0);
  return 0;
}

int runSilentRemoval() {
  RemovalOutcome outcome;
  if (!removeProduct(&outcome)) return 1;
  return silentExitCode(outcome);
}
