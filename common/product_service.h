// The product's Windows service as the host that runs it and the uninstaller
// that removes it both know it: its name and the bounds of the host's stop.
#pragma once

#include <cstddef>

#define ULVANE_PRODUCT_SERVICE_NAME "UlvaneServerManager"

const char productServiceName[] = ULVANE_PRODUCT_SERVICE_NAME;
// The host's executable as shipped: the program the service runs.
const char productHostExecutableName[] = "UlvaneWinservice.exe";

// After a stop request the host's watcher raises the checkpoint once a cycle
// and ends the Java process by force after the last cycle.
const unsigned long stopWatcherCycleMs = 1000;
const int stopWatcherCycles = 180;
// After its STOPPED report the host's process lingers this long, then exits.
const unsigned long lingerAfterStopMs = 30000;

// The service's source of Application events, below HKEY_LOCAL_MACHINE.
const char productEventSourceParentKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application";
const char productEventSourceName[] = ULVANE_PRODUCT_SERVICE_NAME;

// The key of the Application event source `sourceName` below
// HKEY_LOCAL_MACHINE, the parent key, a backslash and the name, into `key`.
// The one place that forms it, for the host that adds the source and the
// uninstaller that removes it. False, with `key` empty, for an empty name or
// when it would not fit `size` bytes.
bool eventSourceKeyPath(const char* sourceName, char* key, size_t size);
