// A thread that reads one pipe until it ends and hands every read to a sink,
// so that whoever writes into the pipe never waits on where the bytes go: the
// sink drops what it cannot write. Used for the Java process's output and the
// host's own standard streams in the service run (service_log.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>

class PipeDrain {
 public:
  typedef void (*Sink)(const char* bytes, size_t length);

  PipeDrain();
  PipeDrain(const PipeDrain&) = delete;
  PipeDrain& operator=(const PipeDrain&) = delete;

  // Starts the thread on `readEnd`, which it owns from then on. False when no
  // thread could be made.
  bool start(HANDLE readEnd, Sink sink);

  // Waits at most `limitMs` until everything written into the pipe so far has
  // been handed to the sink: the pipe has ended, or the drain has waited a
  // whole step in a read with nothing to read. A process that inherited the
  // pipe and lives on, quiet or not, holds nobody up for longer.
  void waitUntilDrained(DWORD limitMs);

 private:
  static DWORD WINAPI run(LPVOID self);

  HANDLE readEnd_;
  Sink sink_;
  std::atomic<bool> started_;
  std::atomic<bool> ended_;
  std::atomic<bool> reading_;
  std::atomic<unsigned> reads_;
  char buffer_[32768];
};
