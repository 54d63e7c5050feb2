// The one place that tells how a service run went: the start of the Java
// process and each way the run ends, to the service log (when the run writes
// one) and to the event log alike.
#pragma once

#include "service_status.h"

#include <cstdint>

void announceServerStarted(uint32_t processId);
// After the final STOPPED report, with the codes it carried.
void announceRunEnd(const RunEnd& end, const RunOutcome& outcome);
