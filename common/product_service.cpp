/*
 * Forms a registry key path by measuring both parts before it copies either, so a refused call
 * never leaves half a path.
 */
#include "product_service.h"

#include <cstring>

bool eventSourceKeyPath(const char* sourceName, char* key, size_t size) {
  if (size == 0) return false;
  key[0] = '\0';
  size_t parent = strlen(productEventSourceParentKey);
  size_t name = strlen(sourceName);
  if (name == 0 || parent + 1 + name >= size) return false;
  memcpy(key, productEventSourceParentKey, parent);
  key[parent] = '\\';
  memcpy(key + parent + 1, sourceName, name + 1);
  return true;
}
