#include "process_access_calls.h"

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
