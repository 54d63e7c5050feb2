/*
 * Queries GetVersionExA afresh on each call and turns failure into 0, which windowsVersionAtLeast
 * rejects.
 */
#include "windows_version.h"

#include <windows.h>

uint32_t windowsMajorVersion() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 0;
  return version.dwMajorVersion;
}

uint32_t windowsVersionNumber() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 0;
  return version.dwMajorVersion * 100 + version.dwMinorVersion;
}


bool windowsVersionAtLeast(uint32_t major, uint32_t minor) {
  uint32_t version = windowsVersionNumber();
  // Version 6.1 gives 601, enough for 6.0 (600) but not for 6.2 (602).
  return version && version >= major * 100 + minor;
}
