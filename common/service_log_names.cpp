#include "service_log_names.h"

#include <cstring>

#include "path_text.h"

bool serviceLogPath(const char* hostPath, char* log, size_t size) {
  return besideExecutable(hostPath, ".log", log, size);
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
