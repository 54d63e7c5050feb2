// The product's host process, opened by the uninstaller so that it can end
// the host once its service has reported STOPPED, or at least wait for it.
#pragma once

#include <windows.h>

// Opens the process `processId` for waiting and, when allowed, for ending
// (`*mayEnd`). An administrator may be refused the right to end a LocalSystem
// process: SeDebugPrivilege, when the token holds it, is enabled just around
// that open and put back as it was right after. Null for process id 0 or when
// not even waiting is allowed.
HANDLE openHostProcess(DWORD processId, bool* mayEnd);
