#include "run_end.h"

#include "service_status.h"

namespace {

const unsigned forcedMarks = run_marks::forcedByTimeOut | run_marks::forcedByInterrogation;

}  // namespace

unsigned markStopRequested(std::atomic<unsigned>& marks) { return marks.fetch_or(run_marks::stopRequested); }

unsigned markStartReturned(std::atomic<unsigned>& marks) { return marks.fetch_or(run_marks::startReturned); }

bool markForcedEnd(std::atomic<unsigned>& marks, ForcedEnd cause) {
  if (cause == ForcedEnd::None) return false;
  const unsigned mark =
      cause == ForcedEnd::Interrogation ? run_marks::forcedByInterrogation : run_marks::forcedByTimeOut;
  unsigned seen = marks.load();
  do {
    if (seen & (run_marks::endSeen | forcedMarks)) return false;
  } while (!marks.compare_exchange_weak(seen, seen | mark));
  return true;
}

unsigned markEndSeen(std::atomic<unsigned>& marks) {
  return marks.fetch_or(run_marks::endSeen) | run_marks::endSeen;
}

bool stopRequestedIn(unsigned marks) { return (marks & run_marks::stopRequested) != 0; }

ForcedEnd forcedEndIn(unsigned marks) {
  if (marks & run_marks::forcedByInterrogation) return ForcedEnd::Interrogation;
  if (marks & run_marks::forcedByTimeOut) return ForcedEnd::StopTimeOut;
  return ForcedEnd::None;
}

RunEnd classifyRunEnd(const RunOutcome& outcome) {
  if (!outcome.started) {
    uint32_t code = outcome.startFailureCode;
    return {RunEnding::StartFailed, code ? code : service_status::serviceSpecificError, code ? 0u : 1u};
  }
  if (outcome.forcedEnd != ForcedEnd::None) return {RunEnding::EndedByForce, 0, 0};
  if (outcome.stopRequested) return {RunEnding::StoppedOnRequest, 0, 0};
  if (outcome.javaExitCode == 0) return {RunEnding::EndedCleanly, 0, 0};
  return {RunEnding::Crashed, service_status::serviceSpecificError, outcome.javaExitCode};
}
