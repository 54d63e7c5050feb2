#include "path_text.h"

#include <cstring>

namespace {

// A component that Windows resolves to the parent directory: "..", and also
// "...", ".. " and the like, since trailing dots and blanks are dropped.
bool climbsUp(const char* component, size_t length) {
  size_t dots = 0;
  for (size_t i = 0; i < length; ++i) {
    if (component[i] == '.')
      ++dots;
    else if (component[i] != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

bool isSafeRelativeName(const char* name) {
  if (strchr(name, ':')) return false;
  const char* component = name;
  for (const char* p = name;; ++p) {
    if (*p == '\0' || isPathSeparator(*p)) {
      if (climbsUp(component, static_cast<size_t>(p - component))) return false;
      if (*p == '\0') return true;
      component = p + 1;
    }
  }
}

const char* fileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (isPathSeparator(*p)) name = p + 1;
  return name;
}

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
