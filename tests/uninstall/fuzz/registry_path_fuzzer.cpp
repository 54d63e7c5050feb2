// Feeds arbitrary paths to the registry path splitter: the components must be
// exactly the path's non-backslash runs, and a path of 512 characters or more
// must be refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry_path.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // The splitter takes a C string: it ends at the first zero byte.
  std::string path(reinterpret_cast<const char*>(bytes), size);
  path = path.c_str();
  RegistryPathComponents split;
  split.count = 99;
  bool ok = splitRegistryPath(path.c_str(), split);
  if (path.size() >= 512) {
    check(!ok && split.count == 0);
    return 0;
  }
  check(ok && split.count <= 256);
  std::vector<std::string> components;
  for (size_t i = 0; i < split.count; ++i) components.push_back(split.component(i));
  std::string joined, withoutSeparators;
  for (const std::string& c : components) {
    check(!c.empty() && c.find('\\') == std::string::npos);
    joined += c;
  }
  for (char c : path)
    if (c != '\\') withoutSeparators += c;
  check(joined == withoutSeparators);
  // Between two components there is at least one backslash in the path.
  size_t at = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    size_t found = path.find(components[i], at);
    check(found != std::string::npos && (i == 0 || found > at));
    at = found + components[i].size();
    check(at == path.size() || path[at] == '\\');
  }
  return 0;
}
