// The removal's file operations as Windows gives them.
#include "windows_removal.h"

#include <windows.h>

#include <cstring>

#include "removal_paths.h"

namespace {

bool absenceError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A name whose attributes read as absent after a failed call is gone.
bool goneAfter(const char* path) { return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && absenceError(GetLastError()); }

bool deleteFile(const char* path, unsigned long* error, void*) {
  *error = 0;
  if (DeleteFileA(path)) return true;
  *error = GetLastError();
  return goneAfter(path);
}

bool removeDirectory(const char* path, unsigned long* error, void*) {
  *error = 0;
  if (RemoveDirectoryA(path)) return true;
  *error = GetLastError();
  return goneAfter(path);
}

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

// Never over an existing name: one taken is someone else's.
bool renameAside(const char* from, const char* to, unsigned long* error, void*) {
  *error = 0;
  if (MoveFileExA(from, to, 0)) return true;
  *error = GetLastError();
  return false;
}

// Windows deletes the name at boot, as SYSTEM, resolving it again then.
bool deleteAtRestart(const char* path, unsigned long* error, void*) {
  *error = 0;
  if (MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  *error = GetLastError();
  return false;
}

// Opened with a share mode that leaves out FILE_SHARE_DELETE, the directory
// cannot be renamed or deleted by anyone while the handle is open; listing
// access makes the share mode count. FILE_FLAG_OPEN_REPARSE_POINT opens a
// link itself rather than what it leads to. Whether the name is a link is
// then read by name, which also sees a link the open followed: the held
// object is what the name stands for until the handle is closed.
bool holdDirectory(const char* path, void** held, void*) {
  *held = nullptr;
  HANDLE directory = CreateFileA(path, FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    if (!absenceError(GetLastError())) return false;
    // Not there: nothing to hold, and the removal through it fails on its own.
    return !mustLeaveAlone(path, nullptr);
  }
  if (mustLeaveAlone(path, nullptr)) {
    CloseHandle(directory);
    return false;
  }
  *held = directory;
  return true;
}

void releaseDirectory(void* held, void*) { CloseHandle(static_cast<HANDLE>(held)); }

NameState nameState(const char* path, void*) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return NameState::present;
  return absenceError(GetLastError()) ? NameState::absent : NameState::unreadable;
}

}  // namespace

const RemovalOperations windowsRemoval = {deleteFile,  removeDirectory, mustLeaveAlone,           listDirectory,
                                          nullptr,     renameAside,     deleteAtRestart,  holdDirectory,
                                          releaseDirectory, nameState};
