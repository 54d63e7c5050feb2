#include "process_access_calls.h"

#include <tlhelp32.h>

#include <cstring>

BOOL openProcessToken(DWORD access, HANDLE* token) { return OpenProcessToken(GetCurrentProcess(), access, token); }

BOOL lookupPrivilegeValue(const char* name, LUID* luid) { return LookupPrivilegeValueA(nullptr, name, luid); }

DWORD adjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES* newState, DWORD size, TOKEN_PRIVILEGES* previous,
                            DWORD* previousSize) {
  // Succeeding, it still tells through the last error whether all were held.
  BOOL adjusted = AdjustTokenPrivileges(token, FALSE, newState, size, previous, previousSize);
  DWORD error = GetLastError();
  return adjusted ? error : (error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
}

BOOL closeToken(HANDLE token) { return CloseHandle(token); }

HANDLE openProcess(DWORD access, DWORD processId) { return OpenProcess(access, FALSE, processId); }

BOOL closeProcess(HANDLE process) { return CloseHandle(process); }

namespace {

typedef BOOL(WINAPI* QueryFullProcessImageNameFunction)(HANDLE, DWORD, char*, DWORD*);
typedef DWORD(WINAPI* GetModuleFileNameExFunction)(HANDLE, HMODULE, char*, DWORD);

// Windows 2000 and XP do not have it; looked up once, by the one thread that
// removes.
QueryFullProcessImageNameFunction queryFullProcessImageName() {
  static bool looked = false;
  static QueryFullProcessImageNameFunction function = nullptr;
  if (!looked) {
    looked = true;
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll"))
      function = reinterpret_cast<QueryFullProcessImageNameFunction>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "QueryFullProcessImageNameA")));
  }
  return function;
}

}  // namespace

DWORD imageQueryAccess() {
  // The limited right is unknown before Vista, where asking for it fails.
  return queryFullProcessImageName() ? PROCESS_QUERY_LIMITED_INFORMATION
                                     : PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
}

BOOL processImagePath(HANDLE process, char* path, DWORD size) {
  if (size == 0) return FALSE;
  path[0] = '\0';
  if (QueryFullProcessImageNameFunction query = queryFullProcessImageName()) {
    DWORD length = size;
    if (query(process, 0, path, &length) && length > 0 && length < size) return TRUE;
    path[0] = '\0';
    return FALSE;
  }
  // The system's own psapi.dll, by its full path.
  char library[MAX_PATH + 16];
  UINT n = GetSystemDirectoryA(library, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  memcpy(library + n, "\\psapi.dll", 11);
  HMODULE psapi = LoadLibraryA(library);
  if (!psapi) return FALSE;
  GetModuleFileNameExFunction moduleFileName = reinterpret_cast<GetModuleFileNameExFunction>(
      reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleFileNameExA")));
  DWORD length = moduleFileName ? moduleFileName(process, nullptr, path, size) : 0;
  FreeLibrary(psapi);
  // A path that fills the buffer may have been cut short.
  if (length > 0 && length < size - 1) {
    path[length] = '\0';
    return TRUE;
  }
  path[0] = '\0';
  return FALSE;
}

BOOL visitProcesses(ProcessVisitor visit, void* context) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return FALSE;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
    visit(entry.th32ProcessID, entry.szExeFile, context);
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
  return TRUE;
}
