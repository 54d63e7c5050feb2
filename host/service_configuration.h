// What "-install" sets on the new service beyond its registration, and what
// "-uninstall" takes away again: the description services.msc shows, the
// recovery actions, the preshutdown time-out and the event source under the
// Application log. All of it silently: a refused setting leaves the
// registration, which has succeeded, as it is.
#pragma once

#include "service_status.h"

#include <windows.h>

#include <cstdint>

namespace service_configuration {
const char* const description =
    "Runs the Ulvane server manager (pernhalt.tools.ServerManager) in a Java virtual machine, so that the Ulvane "
    "servers it manages start with Windows and stop with it.";
// Longer than the 30 seconds that the host lingers after its STOPPED report,
// so that the old process is gone when the new one starts.
const uint32_t restartDelayMs = 60000;
// The failure count goes back to 0 after a day without failures.
const uint32_t failureCountResetSeconds = 24 * 60 * 60;
// A little above the watcher's forced end, so that Windows waits for the host
// rather than cutting its stop short.
const uint32_t preshutdownTimeoutMs = service_status::watcherCycles * service_status::watcherCycleMs + 10000;
// EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE.
const uint32_t eventTypesSupported = 7;
}  // namespace service_configuration

// On the new service (opened with SERVICE_ALL_ACCESS): its description, the
// recovery actions (restart after 60 s at the first and second failure,
// nothing after) and, from Vista on (`majorVersion` 6 or more), the flag that
// applies them to a STOPPED report with an error too and the preshutdown
// time-out; then the event source named `serviceName` with `hostPath` as its
// message file.
void configureService(SC_HANDLE service, const char* serviceName, const char* hostPath, uint32_t majorVersion);

// Removes the event source named `serviceName`; the Service Control Manager
// removes the rest with the service.
void removeServiceConfiguration(const char* serviceName);
