// Opening a key by its path and deleting a key with its whole subtree, through
// the registry's ANSI interfaces. Every key opened here is closed here, except
// the one openRegistryPath hands to its caller.
#include <cstdlib>
#include <cstring>

#include "registry_path.h"
#include "registry_tree.h"

namespace {

// A subkey name of at most 63 characters and its zero byte.
const DWORD subkeyNameSize = 64;
// Far more than any key holds; it keeps the block's size within 32 bits.
const DWORD maxSubkeyNames = 1u << 20;

// The names of `key`'s subkeys, collected before any is deleted, since
// deleting shifts the enumeration's indices: in one block, each in a slot of
// 64 bytes, which the caller frees. The first call that does not succeed ends
// the enumeration: normally ERROR_NO_MORE_ITEMS, but ERROR_MORE_DATA for a
// name of 64 characters or more, whose subkey then stays and keeps its parent
// in place. Running out of memory ends it likewise.
char* subkeyNames(HKEY key, DWORD* count) {
  char* names = nullptr;
  DWORD capacity = 0;
  *count = 0;
  for (;;) {
    if (*count == capacity) {
      if (capacity >= maxSubkeyNames) break;
      DWORD grown = capacity ? capacity * 2 : 16;
      char* larger = static_cast<char*>(realloc(names, static_cast<size_t>(grown) * subkeyNameSize));
      if (!larger) break;
      names = larger;
      capacity = grown;
    }
    char* name = names + static_cast<size_t>(*count) * subkeyNameSize;
    DWORD size = subkeyNameSize;
    if (RegEnumKeyExA(key, *count, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    name[size < subkeyNameSize ? size : subkeyNameSize - 1] = '\0';
    ++*count;
  }
  return names;
}

typedef LONG(WINAPI* RegDeleteKeyExFunction)(HKEY, const char*, REGSAM, DWORD);

// RegDeleteKeyA deletes in the program's own view only; another view takes
// RegDeleteKeyExA, which Windows 2000 does not have (nor needs: it has one).
LONG deleteKey(HKEY parent, const char* subkey, REGSAM view) {
  if (view == 0) return RegDeleteKeyA(parent, subkey);
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  RegDeleteKeyExFunction deleteEx =
      advapi ? reinterpret_cast<RegDeleteKeyExFunction>(
                   reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExA")))
             : nullptr;
  return deleteEx ? deleteEx(parent, subkey, view, 0) : ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

// A path without any component opens nothing and gives null: returning the
// root would have the caller close a key it does not own.
HKEY openRegistryPath(HKEY root, const char* path, REGSAM view) {
  RegistryPathComponents components;
  if (!splitRegistryPath(path, components) || components.count == 0) return nullptr;
  HKEY current = root;
  for (size_t i = 0; i < components.count; ++i) {
    HKEY next = nullptr;
    LONG result = RegOpenKeyExA(current, components.component(i), 0, KEY_ALL_ACCESS | view, &next);
    if (current != root) RegCloseKey(current);
    if (result != ERROR_SUCCESS) return nullptr;
    current = next;
  }
  return current;
}

// RegDeleteKeyA removes only a key without subkeys, so the tree is emptied
// from the bottom up. A null or empty subkey name is refused: it would open
// the parent itself and empty it.
bool deleteRegistryTree(HKEY parent, const char* subkey, REGSAM view) {
  if (!subkey || !*subkey) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, subkey, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) {
    deleteKey(parent, subkey, view);
    return true;
  }
  DWORD count = 0;
  char* names = subkeyNames(key, &count);
  for (DWORD i = 0; i < count; ++i)
    deleteRegistryTree(key, names + static_cast<size_t>(i) * subkeyNameSize, view);
  free(names);
  RegCloseKey(key);
  return deleteKey(parent, subkey, view) == ERROR_SUCCESS;
}
