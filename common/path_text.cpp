#include "path_text.h"

#include <cstring>

bool directoryOfPath(const char* path, bool withBackslash, char* directory, size_t size) {
  const char* lastBackslash = strrchr(path, '\\');
  size_t length = lastBackslash ? static_cast<size_t>(lastBackslash - path) + (withBackslash ? 1 : 0) : 0;
  if (!lastBackslash || length >= size) {
    if (size) directory[0] = '\0';
    return false;
  }
  memmove(directory, path, length);
  directory[length] = '\0';
  return true;
}
