// The console control handler that the native method registers.
#pragma once

#include <windows.h>

// Answers TRUE (dealt with) for every console control event but system
// shutdown, so that a logoff does not end the Java process while a shutdown
// still does. Windows calls it on a thread of its own for each event, possibly
// on several at once; it reads nothing but its argument.
BOOL WINAPI consoleEventHandler(DWORD eventCode);
