// The host's calls to the Service Control Manager as host_control_probe links
// them (in place of host/service_control_calls.cpp): each is passed on to
// Windows and logged, "report state=S checkpoint=C accepted=A win32=W
// specific=X tick=T hint=H" for every status report and "register handler=plain" or
// "register handler=ex" for the handler's registration, which is kept so that
// the probe can hand it the controls this Service Control Manager never
// sends. A file "probe.register-delay-ms" beside the program, holding a
// number of milliseconds, makes the registration return that much later
// (logged "register-delay ms=N tick=T"), the handler registered meanwhile:
// controls may come before serviceMain has the status handle, as the
// dispatcher may pass them on.
#include "probe_log.h"
#include "service_control_calls.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<LPHANDLER_FUNCTION> plainHandler(nullptr);
std::atomic<LPHANDLER_FUNCTION_EX> extendedHandler(nullptr);

SERVICE_STATUS_HANDLE delayed(SERVICE_STATUS_HANDLE registered) {
  unsigned long delayMs = 0;
  if (FILE* f = fopen(besideProbe("probe.register-delay-ms").c_str(), "r")) {
    if (fscanf(f, "%lu", &delayMs) != 1) delayMs = 0;
    fclose(f);
  }
  if (delayMs) {
    probeLogAfterCall("register-delay ms=" + std::to_string(delayMs) + " tick=" + std::to_string(GetTickCount()));
    Sleep(delayMs);
  }
  return registered;
}

}  // namespace

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table) {
  probeLog(std::string("dispatcher service=") + table[0].lpServiceName);
  return StartServiceCtrlDispatcherA(table);
}

SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler) {
  plainHandler = handler;
  probeLog(std::string("register handler=plain service=") + serviceName);
  return delayed(RegisterServiceCtrlHandlerA(serviceName, handler));
}

SERVICE_STATUS_HANDLE registerServiceControlHandlerEx(const char* serviceName, LPHANDLER_FUNCTION_EX handler) {
  extendedHandler = handler;
  probeLog(std::string("register handler=ex service=") + serviceName);
  return delayed(RegisterServiceCtrlHandlerExA(serviceName, handler, nullptr));
}

BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
  char line[200];
  snprintf(line, sizeof line, "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu hint=%lu",
           status->dwCurrentState, status->dwCheckPoint, status->dwControlsAccepted, status->dwWin32ExitCode,
           status->dwServiceSpecificExitCode, GetTickCount(), status->dwWaitHint);
  probeLog(line);
  return SetServiceStatus(handle, status);
}

bool controlHandlerRegistered() { return extendedHandler || plainHandler; }

std::string deliverControl(DWORD control) {
  if (LPHANDLER_FUNCTION_EX handler = extendedHandler) return std::to_string(handler(control, 0, nullptr, nullptr));
  if (LPHANDLER_FUNCTION handler = plainHandler) handler(control);
  return "none";
}
