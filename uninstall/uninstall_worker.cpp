// The worker thread: reads the appended data and removes the product, step by
// step; a step that fails is skipped silently.
#include <windows.h>

#include "dde_client.h"
#include "listed_removal.h"
#include "registry_tree.h"
#include "removal_paths.h"
#include "self_removal.h"
#include "service_removal.h"
#include "uninstall_data.h"
#include "uninstall_worker.h"
#include "uninstaller_window.h"
#include "windows_process.h"

namespace {

// The directory of the executable, ending in a backslash; only this thread
// touches it.
char InstallDirectory[removalPathSize];

void deleteFile(const char* path, void*) { DeleteFileA(path); }

void removeDirectory(const char* path, void*) { RemoveDirectoryA(path); }

// The removal asks about directories without a trailing backslash: read with
// one, a link can show as the directory it leads to.
bool isLink(const char* path, void*) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

const RemovalOperations windowsRemoval = {deleteFile, removeDirectory, isLink, nullptr};

void removeUninstallEntry() {
  HKEY uninstallKey = openRegistryPath(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  // With no key this only makes one harmless deletion attempt.
  deleteRegistryTree(uninstallKey, "Ulvane");
  if (uninstallKey) RegCloseKey(uninstallKey);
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
  char executablePath[removalPathSize];
  UninstallData data;
  // A path cut short would name another file: treated like unreadable data.
  if (!modulePath(nullptr, executablePath, sizeof executablePath) ||
      !installDirectoryOf(executablePath, InstallDirectory, sizeof InstallDirectory) ||
      !readUninstallData(executablePath, data)) {
    reportExtractionFailure(window);
    return 0;
  }

  // Stopped first, so that the host's files are no longer in use.
  removeProductService(InstallDirectory);
  removeListedNames(InstallDirectory, data, windowsRemoval);
  data.clear();
  removeProgramGroup();
  removeUninstallEntry();
  startSelfRemoval(executablePath, InstallDirectory);

  MessageBoxA(window, "Ulvane has been removed from the system.", "Finished", MB_OK);
  // Posted, not sent: the window procedure ends the loop, the window stays.
  PostMessageA(window, WM_DESTROY, 0, 0);
  return 0;
}
