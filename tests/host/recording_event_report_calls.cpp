// The event log as host_control_probe links it (in place of
// host/event_report_calls.cpp): Wine keeps no event log that a program can
// read back, so every call is logged, then passed on. Lines:
//   event-source open name=NAME
//   event type=T id=ID inserts=N FIRST|SECOND (CR and LF as \r and \n)
//   event-source closed
#include "event_report_calls.h"
#include "probe_log.h"

#include <string>

HANDLE registerEventSource(const char* sourceName) {
  probeLog(std::string("event-source open name=") + sourceName);
  return RegisterEventSourceA(nullptr, sourceName);
}

BOOL reportEvent(HANDLE source, WORD type, DWORD eventId, WORD insertCount, const char** inserts) {
  std::string line = "event type=" + std::to_string(type) + " id=" + std::to_string(eventId) +
                     " inserts=" + std::to_string(insertCount) + " ";
  for (WORD i = 0; i < insertCount; ++i) line += (i ? "|" : "") + oneLine(inserts[i]);
  probeLog(line);
  return ReportEventA(source, type, 0, eventId, nullptr, insertCount, 0, inserts, nullptr);
}

BOOL deregisterEventSource(HANDLE source) {
  probeLog("event-source closed");
  return DeregisterEventSource(source);
}
