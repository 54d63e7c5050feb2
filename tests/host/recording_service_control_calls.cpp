// The host's calls to the Service Control Manager as host_control_probe links
// them (in place of host/service_control_calls.cpp): each is passed on to
// Windows and logged, "report state=S checkpoint=C accepted=A win32=W
// specific=X tick=T" for every status report and "register handler=plain" or
// "register handler=ex" for the handler's registration, which is kept so that
// the probe can hand it the controls this Service Control Manager never
// sends.
#include "probe_log.h"
#include "service_control_calls.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<LPHANDLER_FUNCTION> plainHandler(nullptr);
std::atomic<LPHANDLER_FUNCTION_EX> extendedHandler(nullptr);

}  // namespace

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table) {
  probeLog(std::string("dispatcher service=") + table[0].lpServiceName);
  return StartServiceCtrlDispatcherA(table);
}

SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler) {
  plainHandler = handler;
  probeLog(std::string("register handler=plain service=") + serviceName);
  return RegisterServiceCtrlHandlerA(serviceName, handler);
}

SERVICE_STATUS_HANDLE registerServiceControlHandlerEx(const char* serviceName, LPHANDLER_FUNCTION_EX handler) {
  extendedHandler = handler;
  probeLog(std::string("register handler=ex service=") + serviceName);
  return RegisterServiceCtrlHandlerExA(serviceName, handler, nullptr);
}

BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
  char line[200];
  snprintf(line, sizeof line, "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu",
           status->dwCurrentState, status->dwCheckPoint, status->dwControlsAccepted, status->dwWin32ExitCode,
           status->dwServiceSpecificExitCode, GetTickCount());
  probeLog(line);
  return SetServiceStatus(handle, status);
}

bool controlHandlerRegistered() { return extendedHandler || plainHandler; }

std::string deliverControl(DWORD control) {
  if (LPHANDLER_FUNCTION_EX handler = extendedHandler) return std::to_string(handler(control, 0, nullptr, nullptr));
  if (LPHANDLER_FUNCTION handler = plainHandler) handler(control);
  return "none";
}
