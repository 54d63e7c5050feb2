#include "output_pipe_drain.h"

#include "output_pipe_calls.h"
#include "output_pipe_security.h"

#include <cstdio>
#include <cstring>

namespace {

// How long, in all, the end of a run waits for output that does not come at
// once. What the Java process wrote is in the pipe before its end is
// signalled, so it is there at once; only when something else still holds
// the pipe (a process it started; under Wine the pipe may also stay open a
// little past the end) does the host wait, and this long at most.
const DWORD lastOutputWindowMs = 5;

}  // namespace

PipeDrain::PipeDrain() : readEnd_(nullptr), sink_(nullptr), overlapped_(), pending_(false), buffer_() {}

bool PipeDrain::create(DWORD size, Sink sink, HANDLE* writeEnd) {
  *writeEnd = nullptr;
  char name[80];
  snprintf(name, sizeof name, "\\\\.\\pipe\\UlvaneWinservice-output-%lu-%lu", GetCurrentProcessId(),
           GetTickCount());
  // One instance, inbound only: the Java process's end can only write. It
  // must be the first instance of its name, or the write end could connect
  // to a pipe that another local process made under that name beforehand.
  // Remote clients are refused by the pipe from Vista on, and by its DACL
  // everywhere (output_pipe_security.h). Windows 2000 before its second service pack
  // knows neither flag: the pipe is then made without them.
  PipeSecurity security;
  if (!makePipeSecurity(&security)) return false;
  const DWORD openMode = PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED;
  const DWORD pipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
  HANDLE readEnd = createOutputPipe(name, openMode | FILE_FLAG_FIRST_PIPE_INSTANCE, pipeMode | pipeRemoteClientsMode(),
                                    size, &security.attributes);
  if (readEnd == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
    readEnd = createOutputPipe(name, openMode, pipeMode, size, &security.attributes);
  if (readEnd == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE client = event ? openOutputPipeClient(name, &inheritable, FILE_ATTRIBUTE_NORMAL | pipeClientQualityOfService)
                        : INVALID_HANDLE_VALUE;
  if (client == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (event) CloseHandle(event);
    CloseHandle(readEnd);
    SetLastError(error);
    return false;
  }
  readEnd_ = readEnd;
  sink_ = sink;
  overlapped_.hEvent = event;
  *writeEnd = client;
  return true;
}

void PipeDrain::close() {
  if (!readEnd_) return;
  CloseHandle(readEnd_);
  CloseHandle(overlapped_.hEvent);
  readEnd_ = nullptr;
  pending_ = false;
}

bool PipeDrain::readPending(bool* ready) {
  if (ready) *ready = false;
  if (!readEnd_) return false;
  if (pending_) return true;
  HANDLE event = overlapped_.hEvent;
  memset(&overlapped_, 0, sizeof overlapped_);
  overlapped_.hEvent = event;
  // ReadFile resets the event as the read begins; a read that completes at
  // once signals it too.
  BOOL done = ReadFile(readEnd_, buffer_, sizeof buffer_, nullptr, &overlapped_);
  if (done || GetLastError() == ERROR_IO_PENDING) {
    pending_ = true;
    if (ready) *ready = done != FALSE;
    return true;
  }
  // Every writer has closed its end, or the pipe broke.
  close();
  return false;
}

// The read has completed (its event is signalled).
DWORD PipeDrain::handOn() {
  DWORD got = 0;
  BOOL read = GetOverlappedResult(readEnd_, &overlapped_, &got, FALSE);
  DWORD error = read ? NO_ERROR : GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return 0;
  pending_ = false;
  if (got) sink_(buffer_, got);
  if (!read && error != ERROR_MORE_DATA) close();
  return got;
}

void PipeDrain::drainUntilProcessEnds(HANDLE process) {
  // While output streams in, reads complete at once and are handed on without
  // a wait; every so many the end of the process is looked at all the same,
  // so that a process that outlives it and prints without pause cannot keep
  // the end from being seen.
  const int readsWithoutWait = 16;
  bool ready = false;
  for (int streak = 0; readPending(&ready);) {
    if (ready && ++streak < readsWithoutWait) {
      handOn();
      continue;
    }
    streak = 0;
    // The process comes first when both are signalled: what is left is read
    // by takeLastOutput.
    DWORD waited = waitForProcessOrOutput(process, overlapped_.hEvent);
    if (waited == WAIT_OBJECT_0) return;
    if (waited != WAIT_OBJECT_0 + 1) break;  // a failed wait is not the end
    handOn();
  }
  waitForProcessAlone(process);
}

// The pipe has ended, or a wait for both failed: the end is the process's
// alone. What still comes through a pipe that has not ended is handed on at
// each look, so that the Java process does not wait on a full pipe.
void PipeDrain::waitForProcessAlone(HANDLE process) {
  const DWORD lookMs = 100;
  while (readEnd_ && WaitForSingleObject(process, lookMs) == WAIT_TIMEOUT) {
    bool ready = false;
    while (readPending(&ready) && (ready || HasOverlappedIoCompleted(&overlapped_)) && handOn()) {
    }
  }
  if (!readEnd_) WaitForSingleObject(process, INFINITE);
}

// What the pipe holds at the end is the Java process's last output, with
// whatever else was written by then: it is taken whole, however long writing
// it takes. After it, only what comes within the window, and at most one
// buffer: a process that writes without pause would otherwise keep every
// read completing at once. A read that gives nothing is past what was held.
void PipeDrain::takeLastOutput() {
  DWORD held = 0;
  if (!PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &held, nullptr)) held = 0;
  // A read already completed took its share of it.
  if (pending_ && HasOverlappedIoCompleted(&overlapped_)) held += static_cast<DWORD>(overlapped_.InternalHigh);
  const DWORD limit = held + sizeof buffer_;
  const DWORD start = GetTickCount();
  bool pastHeld = held == 0, ready = false;
  for (DWORD taken = 0; taken < limit && readPending(&ready);) {
    DWORD elapsed = GetTickCount() - start;
    if (pastHeld && elapsed >= lastOutputWindowMs) return;
    if (!ready && WaitForSingleObject(overlapped_.hEvent, pastHeld ? lastOutputWindowMs - elapsed
                                                                    : lastOutputWindowMs) != WAIT_OBJECT_0)
      return;
    DWORD got = handOn();
    taken += got;
    if (!got || taken >= held) pastHeld = true;
  }
}

bool PipeDrain::drainUntilPipeEnds(DWORD limitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (!readPending()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= limitMs || WaitForSingleObject(overlapped_.hEvent, limitMs - elapsed) != WAIT_OBJECT_0)
      return false;
    handOn();
  }
}
