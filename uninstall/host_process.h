// The product's host process, opened by the uninstaller so that it can end
// the host once its service has reported STOPPED, or at least wait for it.
#pragma once

#include <windows.h>

// Opens the process `processId` for waiting and, when allowed, for ending
// (`*mayEnd`). An administrator may be refused the right to end a LocalSystem
// process: SeDebugPrivilege, when the token holds it, is enabled just around
// that open and put back as it was right after. The process opened must run
// `hostImage` (the host's full path in its long form, long_path.h): the id
// came from an earlier query and may name another process by now. Null for
// process id 0, when not even waiting is allowed, or when the process opened
// cannot be shown to run the host: such a process is neither ended nor
// waited for.
HANDLE openHostProcess(DWORD processId, const char* hostImage, bool* mayEnd);

// The processes that still run `hostImage` when no service names them any
// more (a host that lingers after its STOPPED report): every process of a
// snapshot of the system whose executable's file name is the host's, opened
// by openHostProcess, which keeps only those shown to run it. Up to
// `capacity` of them into `processes`, with whether each may be ended; gives
// how many.
size_t openProcessesRunningHost(const char* hostImage, HANDLE* processes, bool* mayEnd, size_t capacity);
