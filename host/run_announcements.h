// The one place that tells how a service run went: the start of the Java
// process and each way the run ends, to the service log (when the run writes
// one) and to the event log alike.
#pragma once

#include "run_end.h"

#include <cstdint>

void announceServerStarted(uint32_t processId);
// Just before the final STOPPED report, with the codes it will carry: the
// STOPPED line of the log and the event of the end. An end on its own carries
// the last lines of the Java process's output.
void announceRunEnd(const RunEnd& end, const RunOutcome& outcome);
