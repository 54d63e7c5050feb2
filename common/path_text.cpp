/*
 * Finds the cut point in a path, checks that the result fits, and only then writes it, so a
 * refused call never leaves part of a path.
 */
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

bool besideExecutable(const char* modulePath, const char* extension, char* buffer, size_t size) {
  const char* name = modulePath;
  for (const char* p = modulePath; *p; ++p)
    if (isPathSeparator(*p)) name = p + 1;
  // The search starts at the file name, so "C:\a.b\host" has no extension and its stem is all 11
  // characters.
  const char* dot = strrchr(name, '.');
  size_t stem = dot ? static_cast<size_t>(dot - modulePath) : strlen(modulePath);
  size_t tail = strlen(extension);
  if (stem + tail + 1 > size) {
    if (size) buffer[0] = '\0';
    return false;
  }
  // memmove: the module path may already lie in `buffer`.
  memmove(buffer, modulePath, stem);
  memcpy(buffer + stem, extension, tail + 1);
  return true;
}
