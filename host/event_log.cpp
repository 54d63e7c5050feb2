#include "event_log.h"

#include "event_report_calls.h"
#include "host_context.h"

namespace {

// The main thread's only: it opens the source, reports and closes it.
HANDLE eventSource = nullptr;

}  // namespace

void openEventSource() { eventSource = registerEventSource(hostContext.serviceName()); }

void closeEventSource() {
  if (!eventSource) return;
  deregisterEventSource(eventSource);
  eventSource = nullptr;
}

void reportServiceEvent(WORD type, DWORD eventId, const char* first, const char* second) {
  if (!eventSource) return;
  const char* inserts[] = {first, second};
  WORD count = second ? 2 : first ? 1 : 0;
  reportEvent(eventSource, type, eventId, count, inserts);
}
