// The uninstaller's calls that find and open the product's host process,
// read the path of the program it runs, and adjust the privilege that opening
// it may need. Wine has no process access control, so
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
BOOL closeProcess(HANDLE process);
// The access right that processImagePath needs: PROCESS_QUERY_LIMITED_INFORMATION
// where the system has QueryFullProcessImageNameA (from Vista on), else
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
DWORD imageQueryAccess();
// The full path of the program that `process` runs, into `path` (`size`
// bytes, terminated): by QueryFullProcessImageNameA where the system has it,
// else by GetModuleFileNameExA of psapi.dll. False when neither gives it
// whole.
BOOL processImagePath(HANDLE process, char* path, DWORD size);

// Each process of a Toolhelp snapshot of the system (Windows 2000 has it),
// its id and the file name of its executable as the snapshot gives it, to
// `visit` in turn. FALSE when no snapshot can be had.
typedef void (*ProcessVisitor)(DWORD processId, const char* executableFile, void* context);
BOOL visitProcesses(ProcessVisitor visit, void* context);
