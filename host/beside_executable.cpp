/*
 * Swaps the extension of an executable's path: "C:\a\host.exe" with ".ini" keeps 9 characters and
 * gives "C:\a\host.ini".
 */
#include "beside_executable.h"

#include <cstring>

bool besideExecutable(const char* modulePath, const char* extension, char* buffer, size_t size) {
  const char* name = strrchr(modulePath, '\\');
  const char* dot = strrchr(name ? name : modulePath, '.');
  size_t stem = dot ? static_cast<size_t>(dot - modulePath) : strlen(modulePath);
  size_t tail = strlen(extension);
  // The 1 is the terminator, so that example needs 14 bytes.
  if (stem + tail + 1 > size) {
    if (size) buffer[0] = '\0';
    return false;
  }
  // memmove: the module path may already lie in `buffer`.
  memmove(buffer, modulePath, stem);
  memcpy(buffer + stem, extension, tail + 1);
  return true;
}
