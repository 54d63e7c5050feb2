/*
 * Passes its arguments straight to the ANSI event log functions, on the local computer, with no
 * category, user SID or raw data.
 */
#include "event_report_calls.h"

HANDLE registerEventSource(const char* sourceName) { return RegisterEventSourceA(nullptr, sourceName); }

BOOL reportEvent(HANDLE source, WORD type, DWORD eventId, WORD insertCount, const char** inserts) {
  return ReportEventA(source, type, 0, eventId, nullptr, insertCount, 0, inserts, nullptr);
}

BOOL deregisterEventSource(HANDLE source) { return DeregisterEventSource(source); }
