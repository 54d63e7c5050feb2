// Opening a key by its path and deleting a key with its whole subtree, through
// the registry's ANSI interfaces. Every key opened here is closed here, except
// the one openRegistryPath hands to its caller.
#include "registry_tree.h"

#include <string>
#include <vector>

#include "registry_path.h"

namespace {
// A subkey name of at most 63 characters and its zero byte.
const DWORD kSubkeyNameSize = 64;

// Collects the names of `key`'s subkeys before any is deleted, since deleting
// shifts the enumeration's indices. The first call that does not succeed ends
// it: normally ERROR_NO_MORE_ITEMS, but ERROR_MORE_DATA for a name of 64
// characters or more, whose subkey then stays and keeps its parent in place.
// Out of memory ends it likewise.
std::vector<std::string> subkeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[kSubkeyNameSize];
  for (DWORD index = 0;; ++index) {
    DWORD size = kSubkeyNameSize;
    if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (size >= kSubkeyNameSize) size = kSubkeyNameSize - 1;
    name[size] = '\0';
    try {
      names.emplace_back(name, size);
    } catch (...) {
      break;
    }
  }
  return names;
}

}  // namespace

// A path without any component opens nothing and gives null: returning the
// root would have the caller close a key it does not own. A path of 512
// characters or more gives null too.
HKEY openRegistryPath(HKEY root, const char* path) {
  std::vector<std::string> components;
  if (!splitRegistryPath(path, components) || components.empty()) return nullptr;
  HKEY current = root;
  for (const std::string& name : components) {
    HKEY next = nullptr;
    LONG result = RegOpenKeyExA(current, name.c_str(), 0, KEY_ALL_ACCESS, &next);
    if (current != root) RegCloseKey(current);
    if (result != ERROR_SUCCESS) return nullptr;
    current = next;
  }
  return current;
}

// RegDeleteKeyA removes only a key without subkeys, so the tree is emptied
// from the bottom up. A null or empty subkey name is refused: it would open
// the parent itself and empty it.
bool deleteRegistryTree(HKEY parent, const char* subkey) {
  if (!subkey || !*subkey) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    RegDeleteKeyA(parent, subkey);
    return true;
  }
  std::vector<std::string> names = subkeyNames(key);
  for (const std::string& name : names) deleteRegistryTree(key, name.c_str());
  RegCloseKey(key);
  return RegDeleteKeyA(parent, subkey) == ERROR_SUCCESS;
}
