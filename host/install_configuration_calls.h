// The calls of "-install" and "-update" that make and change the
// registration and what it needs: the registration itself, the description,
// recovery actions, delayed start, SID type and preshutdown time-out, the
// account's SID and its "Log on as a service" right, and the log directory's
// DACL. Wine stores no recovery actions, refuses the delayed start and the
// SID type, garbles dependencies, knows few accounts, and keeps neither
// rights nor directory DACLs, so a test program links a version of this file
// that records each call as it is passed.
#pragma once

#include <windows.h>

// ChangeServiceConfig2A of `level` with `info` on an open service.
BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info);

// CreateServiceA of an own-process service with SERVICE_ALL_ACCESS and
// SERVICE_ERROR_IGNORE; `dependencies` a double-zero-terminated list or
// null, `account` and `password` null for LocalSystem and no password.
SC_HANDLE createService(SC_HANDLE manager, const char* name, const char* displayName, DWORD startType,
                        const char* binaryPath, const char* dependencies, const char* account, const char* password);
// ChangeServiceConfigA to an own-process service with SERVICE_ERROR_IGNORE.
BOOL changeServiceConfig(SC_HANDLE service, DWORD startType, const char* binaryPath, const char* dependencies,
                         const char* account, const char* password, const char* displayName);

// LookupAccountNameA on the local machine: the account's SID into `sid`
// (`sidSize` bytes).
BOOL lookupAccountName(const char* name, void* sid, DWORD sidSize);

// Whether the account of `sid` holds the user right `right` ("SeServiceLogonRight"),
// and granting it, through the local security policy; Windows error codes.
DWORD accountHasRight(void* sid, const wchar_t* right, bool* has);
DWORD addAccountRight(void* sid, const wchar_t* right);

// SetNamedSecurityInfoA of a directory's DACL alone; a Windows error code.
DWORD setDirectoryDacl(const char* path, ACL* dacl);
