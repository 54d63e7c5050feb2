// The worker thread: reads the appended data and removes the product, step by
// step; a step that fails is skipped silently.
#include <windows.h>

#include <string>

#include "program_group.h"
#include "registry_tree.h"
#include "removal_paths.h"
#include "self_removal.h"
#include "uninstall_data.h"
#include "uninstaller.h"

namespace {

// The directory of the executable, ending in a backslash; only this thread
// touches it.
char InstallDirectory[removalPathSize];

// A file, its ".bat" twin when it is a ".cmd" script, then the directory that
// directly holds it unless that is the install directory.
void removeListedFile(const std::string& name) {
  char removalPath[removalPathSize];
  // Names that would reach outside the install directory or not fit the path
  // are skipped.
  if (!formRemovalPath(InstallDirectory, name.c_str(), removalPath, sizeof removalPath)) return;
  DeleteFileA(removalPath);
  if (switchToBatCompanion(removalPath)) DeleteFileA(removalPath);
  char directory[removalPathSize];
  if (holdingDirectoryToRemove(removalPath, InstallDirectory, directory, sizeof directory))
    RemoveDirectoryA(directory);
}

void removeListedDirectory(const std::string& name) {
  char removalPath[removalPathSize];
  if (!formRemovalPath(InstallDirectory, name.c_str(), removalPath, sizeof removalPath)) return;
  RemoveDirectoryA(removalPath);
}

void removeUninstallEntry() {
  HKEY uninstallKey = openRegistryPath(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  // With no key this only makes one harmless deletion attempt.
  deleteRegistryTree(uninstallKey, "Ulvane");
  if (uninstallKey) RegCloseKey(uninstallKey);
}

// The path of the running executable; false when it cannot be had whole.
bool executablePathOf(char* path, DWORD size) {
  DWORD length = GetModuleFileNameA(nullptr, path, size);
  path[size - 1] = '\0';  // not terminated when cut short on some systems
  return length > 0 && length < size;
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
  if (!executablePathOf(executablePath, sizeof executablePath) ||
      !installDirectoryOf(executablePath, InstallDirectory, sizeof InstallDirectory) ||
      !readUninstallData(executablePath, data)) {
    reportExtractionFailure(window);
    return 0;
  }

  for (const std::string& name : data.fileNames) removeListedFile(name);
  for (const std::string& name : data.directoryNames) removeListedDirectory(name);
  removeProgramGroup();
  removeUninstallEntry();
  startSelfRemoval(executablePath, InstallDirectory);

  MessageBoxA(window, "Ulvane has been removed from the system.", "Finished", MB_OK);
  // Posted, not sent: the window procedure ends the loop, the window stays.
  PostMessageA(window, WM_DESTROY, 0, 0);
  return 0;
}
