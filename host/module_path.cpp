/*
 * Cuts an overlong path to fit; a failed call gives an empty text.
 */
#include "module_path.h"

void ownModulePath(char (&path)[MAX_PATH]) {
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length >= MAX_PATH) length = MAX_PATH - 1;
  path[length] = '\0';
}
