// The uninstaller's calls that open the product's host process and adjust the
// privilege that opening it may need. Wine has no process access control, so
// a test program links a recording version of this file in its place and
// plays a token that holds SeDebugPrivilege or not.
#pragma once

#include <windows.h>

// OpenProcessToken of the current process.
BOOL openProcessToken(DWORD access, HANDLE* token);
BOOL lookupPrivilegeValue(const char* name, LUID* luid);
// AdjustTokenPrivileges; gives its error: ERROR_SUCCESS, ERROR_NOT_ALL_ASSIGNED
// (the token does not hold a privilege asked for) or the failure's.
DWORD adjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES* newState, DWORD size, TOKEN_PRIVILEGES* previous,
                            DWORD* previousSize);
BOOL closeToken(HANDLE token);
HANDLE openProcess(DWORD access, DWORD processId);
