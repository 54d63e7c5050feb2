// The host's calls to the Service Control Manager and its start of the Java
// process, as host_control_probe links them in place of the host's own
// (host/service_calls.cpp): each is passed on to Windows, and
//  - every status report is logged to "probe.log" beside the program;
//  - a file "probe.start-delay-ms" beside the program, holding a number of
//    milliseconds, makes the start of the Java process take that much longer,
//    as a Java executable on a slow or scanned disk does.
#include "probe_log.h"
#include "service_calls.h"

#include <cstdio>
#include <string>

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table) { return StartServiceCtrlDispatcherA(table); }

SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler) {
  return RegisterServiceCtrlHandlerA(serviceName, handler);
}

BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
  char line[200];
  snprintf(line, sizeof line, "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu",
           status->dwCurrentState, status->dwCheckPoint, status->dwControlsAccepted, status->dwWin32ExitCode,
           status->dwServiceSpecificExitCode, GetTickCount());
  probeLog(line);
  return SetServiceStatus(handle, status);
}

BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process) {
  unsigned long delayMs = 0;
  if (FILE* f = fopen(besideProbe("probe.start-delay-ms").c_str(), "r")) {
    if (fscanf(f, "%lu", &delayMs) != 1) delayMs = 0;
    fclose(f);
  }
  if (delayMs) {
    probeLog("create-process delay=" + std::to_string(delayMs) + " tick=" + std::to_string(GetTickCount()));
    Sleep(delayMs);
  }
  BOOL created = CreateProcessA(executable, commandLine, nullptr, nullptr, TRUE, flags, environment, directory,
                                startup, process);
  probeLog("create-process created=" + std::to_string(created) + " tick=" + std::to_string(GetTickCount()));
  return created;
}
