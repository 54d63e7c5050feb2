#include "event_log.h"

#include "event_report_calls.h"
#include "host_context.h"
#include "service.h"

void openEventSource() { serviceRuntime.eventSource = registerEventSource(hostContext.serviceName()); }

void closeEventSource() {
  if (!serviceRuntime.eventSource) return;
  deregisterEventSource(serviceRuntime.eventSource);
  serviceRuntime.eventSource = nullptr;
}

void reportServiceEvent(WORD type, DWORD eventId, const char* first, const char* second) {
  if (!serviceRuntime.eventSource) return;
  const char* inserts[] = {first, second};
  WORD count = second ? 2 : first ? 1 : 0;
  reportEvent(serviceRuntime.eventSource, type, eventId, count, inserts);
}
