#include "service_log_names.h"

#include <cstdio>
#include <cstring>

#include "path_text.h"

bool serviceLogPath(const char* hostPath, const char* directory, char* log, size_t size) {
  if (!directory || !*directory) return besideExecutable(hostPath, ".log", log, size);
  const char* name = hostPath;
  for (const char* p = hostPath; *p; ++p)
    if (isPathSeparator(*p)) name = p + 1;
  char logName[260];
  const char* separator = isPathSeparator(directory[strlen(directory) - 1]) ? "" : "\\";
  int written = -1;
  if (besideExecutable(name, ".log", logName, sizeof logName))
    written = snprintf(log, size, "%s%s%s", directory, separator, logName);
  if (written < 0 || static_cast<size_t>(written) >= size) {
    if (size) log[0] = '\0';
    return false;
  }
  return true;
}

bool rotatedLogPath(const char* logPath, char* rotated, size_t size) {
  size_t length = strlen(logPath);
  if (length + sizeof ".1" > size) {
    if (size) rotated[0] = '\0';
    return false;
  }
  memmove(rotated, logPath, length);
  memcpy(rotated + length, ".1", sizeof ".1");
  return true;
}
