// A registry key path split into its components, as the uninstaller opens the
// product's entry in the list of installed programs: no system call, so it
// builds and is tested without Windows. Opening and deleting the key itself is
// in registry_tree.h.
#pragma once

#include <cstddef>

// A registry key path as the names RegOpenKeyExA opens in turn: the path is
// copied into `text` (at most 511 characters and a zero byte) and each
// component ends in a zero byte there.
struct RegistryPathComponents {
  static const size_t textSize = 512;
  char text[textSize];
  unsigned short start[textSize / 2];  // where each component begins in text
  size_t count;
  const char* component(size_t i) const { return text + start[i]; }
};

// The components are the maximal runs of characters other than a backslash,
// so leading, doubled and trailing backslashes give no empty component. A path
// of 512 characters or more is refused (false, no component), never cut.
bool splitRegistryPath(const char* path, RegistryPathComponents& components);
