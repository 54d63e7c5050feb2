#include "self_removal.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "removal_script.h"

namespace {

// Candidate temporary names: a test refused with access denied means the name
// is there, only not ours to see.
bool existsOrDenied(const char* path, void*) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool attributesReadable(const char* path, void*) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool readTmp(std::string* value) {
  char small[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("TMP", small, sizeof small);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value->clear();  // set, but empty
    return true;
  }
  if (n < sizeof small) {
    value->assign(small, n);
    return true;
  }
  std::string large(n, '\0');
  DWORD m = GetEnvironmentVariableA("TMP", &large[0], n);
  if (m == 0 || m >= n) return false;
  value->assign(large.c_str(), m);
  return true;
}

// Text mode, so each line ends in CR LF. A script that was not written whole is
// removed again rather than started.
bool writeScript(const char* path, const char* text) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  bool written = std::fputs(text, file) >= 0;
  written = std::fclose(file) == 0 && written;
  if (!written) DeleteFileA(path);
  return written;
}

}  // namespace

void startSelfRemoval(const char* executablePath, const char* installDirectory) {
  std::string tmp;
  bool haveTmp = readTmp(&tmp);
  TemporaryNameInputs inputs = {haveTmp ? tmp.c_str() : nullptr, existsOrDenied, nullptr};

  char baseName[256];
  if (!formTemporaryBaseName(inputs, baseName, sizeof baseName)) return;
  char scriptPath[256];
  if (!chooseScriptPath(baseName, attributesReadable, nullptr, scriptPath, sizeof scriptPath)) return;
  // The script leaves the current directory before it deletes itself, so it
  // names itself by its full path ("T0.bat" and "0.bat" are relative).
  char fullScriptPath[256];
  DWORD n = GetFullPathNameA(scriptPath, sizeof fullScriptPath, fullScriptPath, nullptr);
  if (n == 0 || n >= sizeof fullScriptPath) return;

  char text[4096];
  if (!formatRemovalScript(executablePath, installDirectory, fullScriptPath, text, sizeof text)) return;
  if (!writeScript(fullScriptPath, text)) return;

  char commandLine[260];
  std::snprintf(commandLine, sizeof commandLine, "\"%s\"", fullScriptPath);
  WinExec(commandLine, SW_HIDE);
}
