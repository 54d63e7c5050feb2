// The start of the Java process, in a file of its own so that a test program
// can link a version that slows it down, as a Java executable on a slow or
// scanned disk does.
#pragma once

#include <windows.h>

// CreateProcessA of the Java executable, inheriting the host's inheritable
// handles.
BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process);
