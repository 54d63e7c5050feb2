// The removal's file operations as Windows gives them.
#include "windows_removal.h"

#include <windows.h>

#include <cstring>

#include "directory_security_calls.h"
#include "private_file_security.h"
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

// Owner Administrators, a protected DACL of SYSTEM and Administrators. Set on
// the object alone (what the directory holds keeps its own security).
bool protectDirectory(const char* path, unsigned long* error, void*) {
  *error = 0;
  PrivateFileSecurity security;
  if (!security.buildForAdministrators()) {
    *error = GetLastError() ? GetLastError() : ERROR_INVALID_SECURITY_DESCR;
    return false;
  }
  HANDLE directory = openDirectoryForSecurity(path);
  if (directory == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  bool set = setDirectorySecurity(directory, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                  security.descriptor()) != FALSE;
  if (!set) *error = GetLastError();
  closeDirectoryForSecurity(directory);
  return set;
}

typedef BOOLEAN(WINAPI* GenRandomFunction)(void*, ULONG);

// The system's random generator (RtlGenRandom, from XP on); before it, what
// no other user can read of this process: its counters and its ids, mixed.
uint64_t unpredictableNumber(void*) {
  uint64_t number = 0;
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  GenRandomFunction generate =
      advapi ? reinterpret_cast<GenRandomFunction>(reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")))
             : nullptr;
  if (generate && generate(&number, sizeof number)) return number;
  // The counter differs from one call to the next.
  uint64_t mixed = 0x9E3779B97F4A7C15ull;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  uint64_t parts[] = {static_cast<uint64_t>(counter.QuadPart), GetTickCount(), GetCurrentProcessId(),
                      GetCurrentThreadId(), reinterpret_cast<uintptr_t>(&number)};
  for (uint64_t part : parts) {
    mixed ^= part + 0x9E3779B97F4A7C15ull + (mixed << 6) + (mixed >> 2);
    mixed *= 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 31;
  }
  return mixed;
}

bool fileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* information) {
  HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool read = GetFileInformationByHandle(file, information) != FALSE;
  CloseHandle(file);
  return read;
}

// The same file as the running program's, whatever its name's spelling.
bool isOwnExecutable(const char* path, void*) {
  char own[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
  if (n == 0 || n >= sizeof own) return false;
  BY_HANDLE_FILE_INFORMATION mine, listed;
  return fileIdentity(own, &mine) && fileIdentity(path, &listed) &&
         mine.dwVolumeSerialNumber == listed.dwVolumeSerialNumber && mine.nFileIndexHigh == listed.nFileIndexHigh &&
         mine.nFileIndexLow == listed.nFileIndexLow;
}

}  // namespace

const RemovalOperations windowsRemoval = {deleteFile,  removeDirectory, mustLeaveAlone,           listDirectory,
                                          nullptr,     renameAside,     deleteAtRestart,  holdDirectory,
                                          releaseDirectory, nameState,      protectDirectory, unpredictableNumber,
                                          isOwnExecutable};
