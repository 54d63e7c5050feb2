// Stands in for the uninstaller's last steps: starts the self-removal script
// for its own executable and directory, lingers the given milliseconds (as the
// final message box would) and exits.
//   self_removal_helper.exe [lingerMs] [--no-script]
// "--no-script" only lingers, so that something holds the executable.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "removal_paths.h"
#include "self_removal.h"
#include "windows_process.h"

int main(int argc, char** argv) {
  DWORD lingerMs = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 0;
  bool script = !(argc > 2 && std::strcmp(argv[2], "--no-script") == 0);

  // The paths as the uninstaller's worker has them.
  char executable[removalPathSize];
  char directory[removalPathSize];
  if (!modulePath(nullptr, executable, sizeof executable) ||
      !installDirectoryOf(executable, directory, sizeof directory))
    return 2;

  if (script) startSelfRemoval(executable, directory);
  Sleep(lingerMs);
  return 0;
}
