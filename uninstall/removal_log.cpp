// Opening and appending to the uninstaller's log.
#include "removal_log.h"

#include <cstring>

#include "ascii_text.h"
#include "path_text.h"
#include "removal_log_text.h"
#include "service_paths.h"
#include "ulvane_version.h"

namespace {

bool isReparsePoint(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// No directory of the full path, nor the name itself, is a link: the log is
// written with administrative rights, and a link would take it elsewhere.
bool reachedWithoutLink(const char* full) {
  char prefix[removalPathSize];
  size_t length = strlen(full);
  // After the root ("C:\" or "\\server\share\") every separator ends a directory.
  size_t start = 3;
  if (isPathSeparator(full[0]) && isPathSeparator(full[1])) {
    int separators = 0;
    for (start = 2; start < length && separators < 2; ++start)
      if (isPathSeparator(full[start])) ++separators;
  }
  for (size_t i = start; i < length; ++i) {
    if (!isPathSeparator(full[i]) || isPathSeparator(full[i - 1])) continue;
    memcpy(prefix, full, i);
    prefix[i] = '\0';
    if (isReparsePoint(prefix)) return false;
  }
  return !isReparsePoint(full);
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
  if (!reachedWithoutLink(log.path)) return LogOpening::notWritten;
  // Appending only: an existing file is never truncated nor overwritten.
  HANDLE file = CreateFileA(log.path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LogOpening::notWritten;
  // What was opened is a file on a disk, still no link.
  DWORD attributes = GetFileAttributesA(log.path);
  if (GetFileType(file) != FILE_TYPE_DISK || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(file);
    return LogOpening::notWritten;
  }
  log.file = file;
  return LogOpening::opened;
}

void writeLogLine(RemovalLog& log, const char* text) {
  if (log.file == INVALID_HANDLE_VALUE) return;
  char line[logLineSize];
  formatLogLine(localTime(), text, line, sizeof line);
  DWORD length = static_cast<DWORD>(strlen(line)), written = 0;
  if (!WriteFile(log.file, line, length, &written, nullptr) || written != length) closeRemovalLog(log);
}

void closeRemovalLog(RemovalLog& log) {
  if (log.file != INVALID_HANDLE_VALUE) CloseHandle(log.file);
  log.file = INVALID_HANDLE_VALUE;
}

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
