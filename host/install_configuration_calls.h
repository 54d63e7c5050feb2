// The call that gives the new service its description, recovery actions and
// preshutdown time-out. Wine stores no recovery actions and cannot be asked
// for them, so a test program links a version of this file that records each
// structure as it is passed.
#pragma once

#include <windows.h>

// ChangeServiceConfig2A of `level` with `info` on an open service.
BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info);
