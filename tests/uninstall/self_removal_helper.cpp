// Stands in for the uninstaller's last steps: starts the self-removal script
// for its own executable and directory, lingers the given milliseconds (as the
// final message box would) and exits.
//   self_removal_helper.exe [lingerMs] [--no-script]
// "--no-script" only lingers, so that something holds the executable.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "self_removal.h"

int main(int argc, char** argv) {
  DWORD lingerMs = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 0;
  bool script = !(argc > 2 && std::strcmp(argv[2], "--no-script") == 0);

  char executable[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, executable, sizeof executable);
  if (n == 0 || n >= sizeof executable) return 2;
  char directory[MAX_PATH];
  std::strcpy(directory, executable);
  char* lastBackslash = std::strrchr(directory, '\\');
  if (!lastBackslash) return 2;
  lastBackslash[1] = '\0';

  if (script) startSelfRemoval(executable, directory);
  Sleep(lingerMs);
  return 0;
}
