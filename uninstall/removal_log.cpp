// Opening and appending to the uninstaller's log.
#include "removal_log.h"

#include <cstring>

#include "ascii_text.h"
#include "held_directories.h"
#include "path_text.h"
#include "private_file_security.h"
#include "process_token.h"
#include "removal_log_text.h"
#include "service_paths.h"
#include "windows_removal.h"
#include "ulvane_version.h"

namespace {

// Where the first directory below the root begins: after "C:\" or
// "\\server\share\".
size_t afterRoot(const char* full) {
  size_t length = strlen(full);
  size_t start = 3;
  if (isPathSeparator(full[0]) && isPathSeparator(full[1])) {
    int separators = 0;
    for (start = 2; start < length && separators < 2; ++start)
      if (isPathSeparator(full[start])) ++separators;
  }
  return start < length ? start : length;
}

// Administrators, SYSTEM, the owner this process gives what it creates or
// the user it runs as: no one else, who could have planted the file to have
// the uninstaller write to it. (The user counts too: where the token's owner
// is a group, as Wine's is, the user's own files name the user.)
bool trustedOwner(HANDLE file) {
  DWORD descriptor[256];
  DWORD needed = 0;
  if (!GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor, &needed))
    return false;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !IsValidSid(owner)) return false;
  DWORD sid[17];
  if (PrivateFileSecurity::administratorsSid(sid, sizeof sid) && EqualSid(owner, sid)) return true;
  if (PrivateFileSecurity::systemSid(sid, sizeof sid) && EqualSid(owner, sid)) return true;
  if (processTokenSid(TokenOwner, sid, sizeof sid) && EqualSid(owner, sid)) return true;
  return processTokenSid(TokenUser, sid, sizeof sid) && EqualSid(owner, sid);
}

// What was opened is one file on a disk with this one name, no directory and
// no link; an existing one is owned by someone trusted.
bool acceptableLog(HANDLE file, bool existed) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information)) return false;
  if (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (information.nNumberOfLinks != 1) return false;
  return !existed || trustedOwner(file);
}

void writeBlock(RemovalLog& log) {
  if (log.used == 0 || log.failed) return;
  DWORD written = 0;
  if (!WriteFile(log.file, log.block, static_cast<DWORD>(log.used), &written, nullptr) || written != log.used)
    log.failed = true;
  log.used = 0;
}

DWORD WINAPI writeEachSecond(LPVOID parameter) {
  RemovalLog& log = *static_cast<RemovalLog*>(parameter);
  while (WaitForSingleObject(log.stop, 1000) == WAIT_TIMEOUT) {
    EnterCriticalSection(&log.lock);
    writeBlock(log);
    LeaveCriticalSection(&log.lock);
  }
  return 0;
}

// The long form of the directory part of `full` and the file's name after it.
bool longFormOfFile(const char* full, char* out, size_t size) {
  const char* slash = strrchr(full, '\\');
  if (!slash) return false;
  char directory[removalPathSize];
  size_t length = static_cast<size_t>(slash - full) + 1;
  memcpy(directory, full, length);
  directory[length] = '\0';
  DWORD n = GetLongPathNameA(directory, out, static_cast<DWORD>(size));
  if (n == 0 || n >= size) return false;
  if (out[n - 1] != '\\') {
    if (n + 1 >= size) return false;
    out[n++] = '\\';
    out[n] = '\0';
  }
  if (n + strlen(slash + 1) >= size) return false;
  strcpy(out + n, slash + 1);
  return true;
}

LogTime localTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace

LogOpening openRemovalLog(RemovalLog& log, const char* name, const char* installDirectory) {
  closeRemovalLog(log);
  // "\\.\" and "\\?\" name devices and raw paths; GetFullPathNameA gives a
  // reserved device name (CON, NUL, COM1...) in the first form.
  if (strncmp(name, "\\\\.\\", 4) == 0 || strncmp(name, "\\\\?\\", 4) == 0) return LogOpening::notWritten;
  DWORD n = GetFullPathNameA(name, sizeof log.path, log.path, nullptr);
  if (n == 0 || n >= sizeof log.path) {
    log.path[0] = '\0';
    return LogOpening::notWritten;
  }
  if (strncmp(log.path, "\\\\.\\", 4) == 0 || strncmp(log.path, "\\\\?\\", 4) == 0) return LogOpening::notWritten;
  char longFile[removalPathSize], longInstall[removalPathSize];
  // A directory that is not there holds no log.
  if (!longFormOfFile(log.path, longFile, sizeof longFile)) return LogOpening::notWritten;
  DWORD m = GetLongPathNameA(installDirectory, longInstall, sizeof longInstall);
  if (m == 0 || m >= sizeof longInstall || liesInsideDirectory(longFile, longInstall) ||
      liesInsideDirectory(log.path, installDirectory))
    return LogOpening::insideInstallation;
  // Held while the file is opened, so that none of them can be swapped for a
  // link in the meantime; the file itself is then checked by its handle.
  HeldDirectories held(windowsRemoval);
  if (!held.reach(log.path, afterRoot(log.path), false)) return LogOpening::notWritten;
  PrivateFileSecurity security;
  if (!security.buildForTokenOwner()) return LogOpening::notWritten;
  // Appending only: an existing file is never truncated nor overwritten.
  HANDLE file = CreateFileA(log.path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                            FILE_SHARE_READ, security.attributes(), OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LogOpening::notWritten;
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!acceptableLog(file, existed)) {
    CloseHandle(file);
    return LogOpening::notWritten;
  }
  held.releaseAll();
  log.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!log.stop) {
    CloseHandle(file);
    return LogOpening::notWritten;
  }
  InitializeCriticalSection(&log.lock);
  log.used = 0;
  log.failed = false;
  log.file = file;
  // Without its thread the block is still written when full and at the end.
  log.writer = CreateThread(nullptr, 0, writeEachSecond, &log, 0, nullptr);
  return LogOpening::opened;
}

void writeLogLine(RemovalLog& log, const char* text) {
  if (log.file == INVALID_HANDLE_VALUE) return;
  char line[logLineSize];
  formatLogLine(localTime(), text, line, sizeof line);
  size_t length = strlen(line);
  EnterCriticalSection(&log.lock);
  if (log.used + length > sizeof log.block) writeBlock(log);
  if (!log.failed) {
    memcpy(log.block + log.used, line, length);
    log.used += length;
  }
  LeaveCriticalSection(&log.lock);
}

void closeRemovalLog(RemovalLog& log) {
  if (log.file == INVALID_HANDLE_VALUE) return;
  SetEvent(log.stop);
  if (log.writer) {
    WaitForSingleObject(log.writer, INFINITE);
    CloseHandle(log.writer);
    log.writer = nullptr;
  }
  CloseHandle(log.stop);
  log.stop = nullptr;
  writeBlock(log);
  DeleteCriticalSection(&log.lock);
  CloseHandle(log.file);
  log.file = INVALID_HANDLE_VALUE;
}

RemovalLog::~RemovalLog() { closeRemovalLog(*this); }

void writeLogStart(RemovalLog& log, const char* executablePath, const char* arguments) {
  char text[logLineSize] = "start: ";
  appendText(text, sizeof text, executablePath);
  appendText(text, sizeof text, ", version " ULVANE_VERSION);
  writeLogLine(log, text);
  strcpy(text, "arguments: ");
  appendText(text, sizeof text, arguments);
  writeLogLine(log, text);

  // TokenElevation exists from Vista on; before, no process is elevated.
  strcpy(text, "elevated: ");
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
    appendText(text, sizeof text, elevation.TokenIsElevated ? "yes" : "no");
  else
    appendText(text, sizeof text, "not told (Windows before Vista has no elevation)");
  if (token) CloseHandle(token);
  writeLogLine(log, text);

  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  strcpy(text, "Windows ");
  if (GetVersionExA(&version)) {
    appendNumber(text, sizeof text, version.dwMajorVersion);
    appendText(text, sizeof text, ".");
    appendNumber(text, sizeof text, version.dwMinorVersion);
    appendText(text, sizeof text, " build ");
    appendNumber(text, sizeof text, version.dwBuildNumber & 0xFFFF);
    if (version.szCSDVersion[0]) {
      appendText(text, sizeof text, " ");
      appendText(text, sizeof text, version.szCSDVersion);
    }
  } else {
    appendText(text, sizeof text, "version unknown");
  }
  writeLogLine(log, text);
}
