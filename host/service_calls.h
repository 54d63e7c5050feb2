// The calls through which the service run reaches the Service Control
// Manager, and the one that starts the Java process. They live in one small
// file so that a test program can link a recording version in its place
// (seeing every status report, slowing the start of the Java process) while
// everything else is the host's own code.
#pragma once

#include <windows.h>

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table);
SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler);
BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);

// CreateProcessA of the Java executable, inheriting the host's inheritable
// handles.
BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process);
