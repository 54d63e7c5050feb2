/*
 * Appends whole lines to one log file, opening and closing it for every line inside a process-wide
 * critical section, so threads of the probe cannot interleave their lines. Since one LF ends each
 * entry, text that may hold line breaks goes through oneLine first. Callers whose last error
 * matters use the wrapper that saves and restores it.
 */
#include "probe_log.h"

#include <cstring>

namespace {

// Ready before main: the recording units may log from static initialisation on.
struct LogLock {
  LogLock() { InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
} logLock;

}  // namespace

std::string besideProbe(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  char* slash = strrchr(path, '\\');
  // Keeps the backslash, so `name` can be appended directly.
  if (slash) slash[1] = '\0';
  return std::string(path) + name;
}

void probeLog(const std::string& line) {
  EnterCriticalSection(&logLock.section);
  HANDLE f = CreateFileA(besideProbe("probe.log").c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
  }
  LeaveCriticalSection(&logLock.section);
}

void probeLogAfterCall(const std::string& line) {
  // Must come first: building or writing the line could change the value.
  DWORD error = GetLastError();
  probeLog(line);
  SetLastError(error);
}

std::string oneLine(const char* text) {
  std::string line;
  // A null `text` gives an empty string.
  for (const char* c = text; c && *c; ++c) {
    if (*c == '\r')
      line += "\\r";
    else if (*c == '\n')
      line += "\\n";
    else
      line += *c;
  }
  return line;
}
