// Splitting a registry key path into the names RegOpenKeyExA opens in turn.
#include <cstring>

#include "registry_path.h"

bool splitRegistryPath(const char* path, RegistryPathComponents& components) {
  components.count = 0;
  components.text[0] = '\0';
  if (!path) return false;
  // Split in a private copy: the caller's string is never changed. A longer
  // path is refused rather than cut, which would name a different key.
  size_t length = strnlen(path, RegistryPathComponents::textSize);
  if (length >= RegistryPathComponents::textSize) return false;
  char* text = components.text;
  memcpy(text, path, length + 1);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\\') {
      text[i] = '\0';
    } else if (i == 0 || text[i - 1] == '\0') {
      // At most 256 components fit 511 characters: one and a separator each.
      components.start[components.count++] = static_cast<unsigned short>(i);
    }
  }
  return true;
}
