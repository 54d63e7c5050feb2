// How a service run ended, decided by what happened first: the first stop,
// a forced end and the main thread's sight of the Java process's end are
// marks on one word, each set by one atomic operation, so that whichever
// comes later sees the earlier ones and nothing after the end changes it.
// Then the way it ended gives the final codes. No system call.
#pragma once

#include <atomic>
#include <cstdint>

// How a service run ended, as the service log and the event log tell it.
enum class RunEnding {
  StartFailed,       // the Java process could not be started
  StoppedOnRequest,  // it ended after a stop or shutdown request
  EndedByForce,      // it was ended by force after the stop time-out
  EndedCleanly,      // it ended on its own with exit code 0
  Crashed            // it ended on its own with another exit code
};

// What ended the wait for a stop by force, if anything did.
enum class ForcedEnd {
  None,
  StopTimeOut,   // the stop watcher's last cycle
  Interrogation  // an interrogation that raised the checkpoint past the limit
};

// The marks of a run, bits of one word.
namespace run_marks {
// The control handler took the run's first stop.
const unsigned stopRequested = 1u;
// The main thread's start of the Java process has returned.
const unsigned startReturned = 2u;
// The main thread has seen the Java process end.
const unsigned endSeen = 4u;
const unsigned forcedByTimeOut = 8u;
const unsigned forcedByInterrogation = 16u;
}  // namespace run_marks

// Each gives the marks as they stood before it. The first stop, which may
// come before the Java process exists, reaches it through the first two:
// whichever is marked second delivers it.
unsigned markStopRequested(std::atomic<unsigned>& marks);
unsigned markStartReturned(std::atomic<unsigned>& marks);
// A forced end is marked only before the end has been seen and only once:
// true when this call marked it, and the caller then ends the process.
bool markForcedEnd(std::atomic<unsigned>& marks, ForcedEnd cause);
// The main thread, as it sees the Java process end: gives the marks as they
// stood then, the end included. What is marked later does not count.
unsigned markEndSeen(std::atomic<unsigned>& marks);

bool stopRequestedIn(unsigned marks);
ForcedEnd forcedEndIn(unsigned marks);

// What the main thread knows once the Java process has ended.
struct RunOutcome {
  bool started;
  // The Windows error of a failed start; 0 when no system call failed.
  uint32_t startFailureCode;
  bool stopRequested;
  ForcedEnd forcedEnd;
  // From the stop request to the forced end; 0 without one.
  uint32_t forcedAfterMs;
  uint32_t javaExitCode;
};

struct RunEnd {
  RunEnding ending;
  uint32_t win32ExitCode;
  uint32_t serviceSpecificExitCode;
};

// A failed start reports its Windows error (or 1066 with 1 when no system call
// failed); a Java process that ends on its own with a non-zero exit code is a
// failure, 1066 with that code, so that Windows logs it and its recovery
// actions apply. Everything after a stop or shutdown request, the forced end
// included, and an exit code of 0 on its own, is a clean stop: codes 0.
RunEnd classifyRunEnd(const RunOutcome& outcome);
