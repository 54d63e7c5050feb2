// Writing the self-removal script and starting it hidden.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "self_removal.h"
#include "windows_process.h"

namespace {

// The longest value an environment variable can hold, 32,767 characters, and
// its zero byte: TMP is always read whole, however long.
const size_t tmpCapacity = 32768;

// Candidate temporary names: a test refused with access denied means the name
// is there, only not ours to see.
bool existsOrDenied(const char* path, void*) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool attributesReadable(const char* path, void*) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Text mode, so each line ends in CR LF. A script that was not written whole is
// removed again rather than started.
bool writeScript(const char* path, const char* text) {
  FILE* file = fopen(path, "w");
  if (!file) return false;
  bool written = fputs(text, file) >= 0;
  written = fclose(file) == 0 && written;
  if (!written) DeleteFileA(path);
  return written;
}

// From TMP (unset: null) to the started script. A value too long for the
// buffer (which no environment holds) writes no script at all.
void writeAndStart(const char* executablePath, const char* installDirectory, char* tmp) {
  EnvironmentRead read = readEnvironmentVariable("TMP", tmp, tmpCapacity, nullptr);
  if (read == EnvironmentRead::TooLong) return;
  TemporaryNameInputs inputs = {read == EnvironmentRead::Read ? tmp : nullptr, existsOrDenied, nullptr};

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
  if (!formatRemovalScript(executablePath, installDirectory, fullScriptPath, defaultRemovalScriptWait, text,
                           sizeof text) ||
      !writeScript(fullScriptPath, text))
    return;

  // In quotes; the full path has at most 255 characters.
  char commandLine[260];
  commandLine[0] = '"';
  memcpy(commandLine + 1, fullScriptPath, n);
  memcpy(commandLine + 1 + n, "\"", 2);
  WinExec(commandLine, SW_HIDE);
}

}  // namespace

void startSelfRemoval(const char* executablePath, const char* installDirectory) {
  char* tmp = static_cast<char*>(malloc(tmpCapacity));
  if (!tmp) return;
  writeAndStart(executablePath, installDirectory, tmp);
  free(tmp);
}
