#include "service_log.h"

#include "host_context.h"
#include "service_log_text.h"
#include "settings.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

bool standardErrorUsable() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!error || error == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(error) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

LogTime now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

uint64_t sizeOf(HANDLE file) {
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  return (static_cast<uint64_t>(high) << 32) | low;
}

// Shared for appending too: after its STOPPED report a previous run lingers
// with the log open while the next run may already start.
HANDLE openForAppending(const char* path) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  return CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A log over the limit becomes the one old copy. When it cannot be moved (a
// lingering run still has it open), the run appends to it as it is.
HANDLE openRotatedIfNeeded(const char* path) {
  HANDLE log = openForAppending(path);
  if (log == INVALID_HANDLE_VALUE || !logNeedsRotation(sizeOf(log))) return log;
  char oldCopy[MAX_PATH + 8];
  if (!rotatedLogPath(path, oldCopy, sizeof oldCopy)) return log;
  CloseHandle(log);
  MoveFileExA(path, oldCopy, MOVEFILE_REPLACE_EXISTING);
  return openForAppending(path);
}

// The C runtime read its standard handles at start-up, when there were none:
// descriptors 1 and 2 take the log, and the streams, which this runtime may
// have left without a descriptor, are pointed at them. Unbuffered, so that no
// line is lost when the process is ended.
bool bindRuntimeStreams(HANDLE log) {
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(log), _O_TEXT);
  if (descriptor < 0) return false;
  if (descriptor != 1 && _dup2(descriptor, 1) != 0) return false;
  if (descriptor != 2 && _dup2(descriptor, 2) != 0) return false;
  // `descriptor` owns the handle that the Java process inherits: never closed.
  if (_fileno(stdout) != 1) stdout->_file = 1;
  if (_fileno(stderr) != 2) stderr->_file = 2;
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stderr, nullptr, _IONBF, 0);
  return true;
}

}  // namespace

bool openServiceLogWhenStandardErrorIsMissing() {
  if (standardErrorUsable()) return false;
  char path[MAX_PATH + 4];
  if (!besideExecutable(hostContext.executablePath, ".log", path, sizeof path)) return false;
  HANDLE log = openRotatedIfNeeded(path);
  if (log == INVALID_HANDLE_VALUE) return false;
  // The Java process gets the host's standard handles as its own.
  SetStdHandle(STD_OUTPUT_HANDLE, log);
  SetStdHandle(STD_ERROR_HANDLE, log);
  if (!bindRuntimeStreams(log)) return false;
  char line[160];
  if (formatRunStartLine(now(), GetCurrentProcessId(), line, sizeof line)) fputs(line, stderr);
  return true;
}

void noteStoppedReport(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode) {
  char line[200];
  if (formatStoppedLine(now(), GetCurrentProcessId(), win32ExitCode, serviceSpecificExitCode, line, sizeof line))
    fputs(line, stderr);
}
