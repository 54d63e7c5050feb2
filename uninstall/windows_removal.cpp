// The removal's file operations as Windows gives them.
#include "windows_removal.h"

#include <windows.h>

#include <cstring>

#include "removal_paths.h"

namespace {

bool absenceError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool deleteFile(const char* path, void*) {
  if (DeleteFileA(path)) return true;
  return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && absenceError(GetLastError());
}

void removeDirectory(const char* path, void*) { RemoveDirectoryA(path); }

// The removal asks about directories without a trailing backslash: read with
// one, a link can show as the directory it leads to. Attributes that cannot
// be read (access denied to them, among others) mean the name is left alone;
// only a name that is not there is no link.
bool mustLeaveAlone(const char* path, void*) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return !absenceError(GetLastError());
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool listDirectory(const char* directory, ListedEntry entry, void* sink, void*) {
  char pattern[removalPathSize];
  size_t length = strlen(directory);
  if (length + 3 > sizeof pattern) return false;
  memcpy(pattern, directory, length);
  memcpy(pattern + length, "\\*", 3);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
    bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry(found.cFileName, link, sink);
    // A name may be listed in its short form too.
    if (found.cAlternateFileName[0]) entry(found.cAlternateFileName, link, sink);
  } while (FindNextFileA(search, &found));
  bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return whole;
}

}  // namespace

const RemovalOperations windowsRemoval = {deleteFile, removeDirectory, mustLeaveAlone, listDirectory, nullptr};
