#include "pipe_drain.h"

namespace {

// How long a read must wait with nothing to read for the pipe to count as empty.
const DWORD quietStepMs = 15;
// A small stack: the drain only reads and hands on.
const SIZE_T drainStackBytes = 64 * 1024;

}  // namespace

PipeDrain::PipeDrain()
    : readEnd_(nullptr), sink_(nullptr), started_(false), ended_(false), reading_(false), reads_(0), buffer_() {}

bool PipeDrain::start(HANDLE readEnd, Sink sink) {
  readEnd_ = readEnd;
  sink_ = sink;
  HANDLE thread = CreateThread(nullptr, drainStackBytes, run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  started_ = true;
  return true;
}

DWORD WINAPI PipeDrain::run(LPVOID self) {
  PipeDrain& drain = *static_cast<PipeDrain*>(self);
  for (;;) {
    DWORD got = 0;
    drain.reading_ = true;
    BOOL read = ReadFile(drain.readEnd_, drain.buffer_, sizeof drain.buffer_, &got, nullptr);
    drain.reading_ = false;
    if (got) drain.sink_(drain.buffer_, got);
    drain.reads_.fetch_add(1);
    // Every writer has closed its end (or the pipe broke).
    if (!read && GetLastError() != ERROR_MORE_DATA) break;
  }
  CloseHandle(drain.readEnd_);
  drain.ended_ = true;
  return 0;
}

void PipeDrain::waitUntilDrained(DWORD limitMs) {
  if (!started_) return;
  bool wasReading = false;
  unsigned seen = reads_.load();
  for (DWORD waited = 0;; waited += quietStepMs) {
    if (ended_) return;
    bool reading = reading_.load();
    unsigned now = reads_.load();
    if (reading && wasReading && now == seen) return;
    wasReading = reading;
    seen = now;
    if (waited >= limitMs) return;
    Sleep(quietStepMs);
  }
}
