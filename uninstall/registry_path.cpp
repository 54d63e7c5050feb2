// Splitting a registry key path into the names RegOpenKeyExA opens in turn.
#include "registry_path.h"

#include <cstring>

namespace {
const size_t kPathBufferSize = 512;  // at most 511 characters and the zero byte
}

bool splitRegistryPath(const char* path, std::vector<std::string>& components) {
  components.clear();
  if (!path) return false;
  // Split in a private copy: the caller's string is never changed. A longer
  // path is refused rather than cut, which would name a different key.
  char copy[kPathBufferSize];
  size_t length = strnlen(path, kPathBufferSize);
  if (length >= kPathBufferSize) return false;
  memcpy(copy, path, length + 1);
  try {
    std::vector<std::string> found;
    for (char* p = copy; *p;) {
      if (*p == '\\') {
        ++p;
        continue;
      }
      char* end = p;
      while (*end && *end != '\\') ++end;
      found.emplace_back(p, end);
      p = end;
    }
    components.swap(found);
    return true;
  } catch (...) {
    return false;
  }
}
