// Registry operations that remove the product's entry from the list of
// installed programs: a key path split into its components (no system call),
// the walk that opens a key by its path, and the deletion of a key with its
// whole subtree.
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

#ifdef _WIN32
#include <windows.h>

// Opens `path` below `root` one component at a time with KEY_ALL_ACCESS. Gives
// the last component's key, which the caller closes, or null. Every key opened
// on the way is closed; `root` never is. A path without any component, or of
// 512 characters or more, opens nothing and gives null.
HKEY openRegistryPath(HKEY root, const char* path);

// Deletes `subkey` of `parent` with everything below it, depth first. True when
// it was deleted, and when it could not be opened at all; false when the final
// deletion failed (a subkey name of 64 characters or more, a subkey that could
// not be deleted, or no memory for the names). A null or empty `subkey` is
// refused (false, nothing touched): it would name the parent itself.
bool deleteRegistryTree(HKEY parent, const char* subkey);
#endif
