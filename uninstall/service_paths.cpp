// What the uninstaller reads of the service's registration and event source:
// the program a binary path starts, and whether a path lies inside the
// install directory.
#include <cstring>

#include "ascii_text.h"
#include "path_text.h"
#include "removal_paths.h"
#include "service_log_names.h"
#include "service_paths.h"

bool registeredProgramPath(const char* binaryPath, char* program, size_t size) {
  if (size == 0) return false;
  program[0] = '\0';
  const char* start = binaryPath;
  while (*start == ' ' || *start == '\t') ++start;
  size_t length;
  if (*start == '"') {
    ++start;
    const char* closing = strchr(start, '"');
    if (!closing) return false;
    length = static_cast<size_t>(closing - start);
  } else {
    length = strlen(start);
  }
  if (length == 0 || length >= size) return false;
  memcpy(program, start, length);
  program[length] = '\0';
  return true;
}

const char* nameInsideDirectory(const char* path, const char* directory) {
  if (!*directory) return nullptr;
  const char* p = path;
  const char* d = directory;
  // The two backslashes that open a share path are not one separator.
  while (isPathSeparator(*d) && isPathSeparator(*p)) ++d, ++p;
  if (isPathSeparator(*d) || isPathSeparator(*p)) return nullptr;
  while (*d) {
    if (isPathSeparator(*d)) {
      if (!isPathSeparator(*p)) return nullptr;
      while (isPathSeparator(*d)) ++d;
      while (isPathSeparator(*p)) ++p;
    } else {
      if (foldAsciiCase(*d) != foldAsciiCase(*p)) return nullptr;
      ++d, ++p;
    }
  }
  // "C:\Ulvane" holds "C:\Ulvane\x", not "C:\UlvaneOld\x".
  if (!isPathSeparator(d[-1]) && !isPathSeparator(*p)) return nullptr;
  while (isPathSeparator(*p)) ++p;
  return *p && isSafeRelativeName(p) ? p : nullptr;
}

bool liesInsideDirectory(const char* path, const char* directory) {
  return nameInsideDirectory(path, directory) != nullptr;
}

bool hostLogNames(const char* hostName, char* log, char* rotated, size_t size) {
  // As the host names them: its log beside it, and the one old copy.
  if (serviceLogPath(hostName, log, size) && rotatedLogPath(log, rotated, size)) return true;
  if (size) log[0] = rotated[0] = '\0';
  return false;
}

bool messageFilesInsideDirectory(const char* files, const char* directory) {
  char file[servicePathSize];
  const char* start = files;
  for (;;) {
    const char* end = strchr(start, ';');
    size_t length = end ? static_cast<size_t>(end - start) : strlen(start);
    if (length == 0 || length >= sizeof file) return false;
    memcpy(file, start, length);
    file[length] = '\0';
    if (!liesInsideDirectory(file, directory)) return false;
    if (!end) return true;
    start = end + 1;
  }
}
