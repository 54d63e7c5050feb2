// Registry operations that remove the product's entry from the list of
// installed programs: the walk that opens a key by its path (split as in
// registry_path.h), and the deletion of a key with its whole subtree.
#pragma once

#include <windows.h>

// Every open and deletion takes the registry view `view`: 0 for the program's
// own, KEY_WOW64_64KEY for the 64-bit one of a 32-bit program on 64-bit
// Windows (never on Windows 2000, which has no such flag).
//
// Opens `path` below `root` one component at a time with KEY_ALL_ACCESS. Gives
// the last component's key, which the caller closes, or null. Every key opened
// on the way is closed; `root` never is. A path without any component, or of
// 512 characters or more, opens nothing and gives null.
HKEY openRegistryPath(HKEY root, const char* path, REGSAM view = 0);

// Deletes `subkey` of `parent` with everything below it, depth first. True when
// it was deleted, and when it could not be opened at all; false when the final
// deletion failed (a subkey name of 64 characters or more, a subkey that could
// not be deleted, or no memory for the names). A null or empty `subkey` is
// refused (false, nothing touched): it would name the parent itself.
bool deleteRegistryTree(HKEY parent, const char* subkey, REGSAM view = 0);
