/*
 * Forwards to the ANSI service functions, keeping no state, so a failure reaches the caller as
 * their zero or null result.
 */
#include "service_control_calls.h"

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table) { return StartServiceCtrlDispatcherA(table); }

SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler) {
  return RegisterServiceCtrlHandlerA(serviceName, handler);
}

SERVICE_STATUS_HANDLE registerServiceControlHandlerEx(const char* serviceName, LPHANDLER_FUNCTION_EX handler) {
  // The null context comes back as the handler's last argument, which serviceControlHandlerEx
  // ignores.
  return RegisterServiceCtrlHandlerExA(serviceName, handler, nullptr);
}

BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) { return SetServiceStatus(handle, status); }
