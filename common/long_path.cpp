// The long form of a path, through GetLongPathNameA.
#include "long_path.h"

#include <cstring>

#include "path_text.h"

bool longPathForm(const char* path, char* out, DWORD size) {
  DWORD n = GetLongPathNameA(path, out, size);
  if (n > 0 && n < size) return true;
  char directory[longPathSize];
  const char* name = path + strlen(path);
  while (name > path && !isPathSeparator(name[-1])) --name;
  size_t length = static_cast<size_t>(name - path);
  if (length > 0 && length < sizeof directory) {
    memcpy(directory, path, length);
    directory[length] = '\0';
    n = GetLongPathNameA(directory, out, size);
    if (n > 0 && n < size && n + strlen(name) < size) {
      strcpy(out + n, name);
      return true;
    }
  }
  if (strlen(path) >= size) return false;
  strcpy(out, path);
  return true;
}
