// Writing the self-removal script and starting it hidden.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "private_file_security.h"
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

// A script path is free when the existence test does not find it and a new
// file can be created there. The file is created exclusively: the Windows
// directory's Temp, and C:\ where neither it nor TMP is usable, take every
// user's new files, and a file of theirs planted under the name would
// otherwise be truncated, keep its owner's rights and be started with the
// uninstaller's. It gets a DACL of its own: one inherited from the Temp, from
// C:\ or from an elevated administrator's TMP could let ordinary users (or
// the same user's unelevated processes) rewrite it while the command
// interpreter, which reads a batch file again as it runs it, runs it
// elevated.
struct ScriptClaim {
  PathExistsFunction exists;
  void* context;
  SECURITY_ATTRIBUTES* security;
  HANDLE file;
};

bool unavailable(const char* path, void* context) {
  ScriptClaim& claim = *static_cast<ScriptClaim*>(context);
  if (claim.exists(path, claim.context)) return true;
  claim.file = CreateFileA(path, GENERIC_WRITE, 0, claim.security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return claim.file == INVALID_HANDLE_VALUE;
}

// The system's ping, by its full path.
bool systemPing(char* path, size_t size) {
  char directory[MAX_PATH];
  UINT n = GetSystemDirectoryA(directory, sizeof directory);
  return n > 0 && n < sizeof directory && systemProgramPath(directory, "ping.exe", path, size);
}

bool writeAll(HANDLE file, const char* text) {
  DWORD length = static_cast<DWORD>(strlen(text));
  DWORD written = 0;
  return WriteFile(file, text, length, &written, nullptr) && written == length;
}

// The Windows directory's Temp into `path` when it is a real directory there:
// not a link, which would lead the script elsewhere, and not a file. The
// system's Windows directory: on a terminal server GetWindowsDirectoryA gives
// a program that is not marked as aware of it the user's own private one.
bool windowsTemporaryDirectory(char* path, size_t size) {
  char windows[MAX_PATH];
  UINT n = GetSystemWindowsDirectoryA(windows, sizeof windows);
  if (n == 0 || n >= sizeof windows || !systemProgramPath(windows, "Temp", path, size)) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Started hidden, by the command interpreter's full path: neither ComSpec nor
// a search of PATH chooses the program.
bool startScript(const char* scriptPath) {
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, sizeof system);
  char interpreter[MAX_PATH + 8];
  char commandLine[2 * MAX_PATH + 32];
  if (n == 0 || n >= sizeof system || !systemProgramPath(system, "cmd.exe", interpreter, sizeof interpreter) ||
      !scriptCommandLine(system, scriptPath, commandLine, sizeof commandLine))
    return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(interpreter, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// From the Windows directory's Temp, or TMP (unset: null), to the started
// script. A TMP too long for the buffer (which no environment holds) writes
// no script at all. A script that cannot be started is deleted again.
bool writeAndStart(const char* executablePath, const char* installDirectory, char* tmp, char* scriptPath) {
  char windowsTemp[MAX_PATH + 8];
  bool inWindows = windowsTemporaryDirectory(windowsTemp, sizeof windowsTemp);
  EnvironmentRead read = EnvironmentRead::Missing;
  if (!inWindows) {
    read = readEnvironmentVariable("TMP", tmp, tmpCapacity, nullptr);
    if (read == EnvironmentRead::TooLong) return false;
  }
  TemporaryNameInputs inputs = {read == EnvironmentRead::Read ? tmp : nullptr, existsOrDenied, nullptr,
                                inWindows ? windowsTemp : nullptr};

  char baseName[256];
  if (!formTemporaryBaseName(inputs, baseName, sizeof baseName)) return false;
  if (!writeRemovalScript(executablePath, installDirectory, baseName, attributesReadable, nullptr, scriptPath,
                          scriptPathSize))
    return false;
  if (startScript(scriptPath)) return true;
  DeleteFileA(scriptPath);
  scriptPath[0] = '\0';
  return false;
}

}  // namespace

bool writeRemovalScript(const char* executablePath, const char* installDirectory, const char* baseName,
                        PathExistsFunction exists, void* context, char* scriptPath, size_t size) {
  if (size == 0) return false;
  scriptPath[0] = '\0';
  // Without its own DACL or the system's ping there is no script at all
  // rather than one that someone else could rewrite or redirect.
  PrivateFileSecurity security;
  char ping[MAX_PATH + 16];
  if (!security.buildForTokenOwner() || !systemPing(ping, sizeof ping)) return false;
  ScriptClaim claim = {exists, context, security.attributes(), INVALID_HANDLE_VALUE};
  char candidate[256];
  if (!chooseScriptPath(baseName, unavailable, &claim, candidate, sizeof candidate)) return false;
  // The script leaves the current directory before it deletes itself, so it
  // names itself by its full path ("T0.bat" and "0.bat" are relative).
  // At most 255 characters, as the command line that starts it allows.
  if (size > 256) size = 256;
  DWORD n = GetFullPathNameA(candidate, static_cast<DWORD>(size), scriptPath, nullptr);
  char text[4096];
  char lines[2 * sizeof text];
  bool written = n != 0 && n < size &&
                 formatRemovalScript(executablePath, installDirectory, scriptPath, ping, defaultRemovalScriptWait,
                                     text, sizeof text) &&
                 withCrLfLineEnds(text, lines, sizeof lines) && writeAll(claim.file, lines);
  written = CloseHandle(claim.file) && written;
  // The file is ours: it did not exist until it was created above.
  if (!written) {
    DeleteFileA(candidate);
    scriptPath[0] = '\0';
  }
  return written;
}

bool startSelfRemoval(const char* executablePath, const char* installDirectory, char* scriptPath) {
  char ownPath[scriptPathSize];
  if (!scriptPath) scriptPath = ownPath;
  scriptPath[0] = '\0';
  char* tmp = static_cast<char*>(malloc(tmpCapacity));
  if (!tmp) return false;
  bool started = writeAndStart(executablePath, installDirectory, tmp, scriptPath);
  free(tmp);
  return started;
}
