// The service run's calls to the event log. Wine keeps no event log that a
// program can read back, so a test program links a version of this file that
// records every event reported.
#pragma once

#include <windows.h>

HANDLE registerEventSource(const char* sourceName);
// ReportEventA: one event of `type` (EVENTLOG_INFORMATION_TYPE and the like)
// with the message `eventId` of the host's message table and its inserts.
BOOL reportEvent(HANDLE source, WORD type, DWORD eventId, WORD insertCount, const char** inserts);
BOOL deregisterEventSource(HANDLE source);
