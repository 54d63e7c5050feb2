// The service run's entries in the Application event log, under the event
// source that "-install" registers (named after the service). The source is
// opened once per service run, by the main thread once the Java process has
// started, and used and closed by it alone; console runs never open it and so
// report nothing. Every refusal is ignored: reporting
// never delays or changes the run.
#pragma once

#include <windows.h>

void openEventSource();
void closeEventSource();
// One event of the host's message table, with up to two inserts; nothing
// when the source is not open.
void reportServiceEvent(WORD type, DWORD eventId, const char* first = nullptr, const char* second = nullptr);
