/*
 * Passes each call straight to its Windows function and returns the result unchanged, leaving
 * GetLastError for the caller to read.
 */
#include "service_calls.h"

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table) { return StartServiceCtrlDispatcherA(table); }

SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler) {
  return RegisterServiceCtrlHandlerA(serviceName, handler);
}

BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) { return SetServiceStatus(handle, status); }

BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process) {
  // Without TRUE, pipe handles given in `startup` would not reach the child; on success the caller
  // owns both handles in `process`.
  return CreateProcessA(executable, commandLine, nullptr, nullptr, TRUE, flags, environment, directory, startup,
                        process);
}
