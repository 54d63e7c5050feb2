// The Java process's output pipe in the service run, drained on the thread
// that waits for the Java process (no thread of its own: under Wine each
// thread costs the host about a MiB). The read end is overlapped, so that the
// drain waits for the next output and for the end of the Java process at
// once; the sink drops what it cannot write, so whoever writes into the pipe
// never waits on where the bytes go. Used by the main thread alone.
#pragma once

#include <windows.h>

#include <cstddef>

class PipeDrain {
 public:
  typedef void (*Sink)(const char* bytes, size_t length);

  PipeDrain();
  PipeDrain(const PipeDrain&) = delete;
  PipeDrain& operator=(const PipeDrain&) = delete;

  // Creates the pipe with `size` bytes of room; its read end stays here,
  // `writeEnd` gets the write end, inheritable, for the Java process. False,
  // with the last error set, when it cannot.
  bool create(DWORD size, Sink sink, HANDLE* writeEnd);
  bool created() const { return readEnd_ != nullptr; }
  // The read end closed: when the Java process could not be started, and once
  // the pipe has ended.
  void close();

  // Hands everything the pipe gives to the sink until `process` has ended,
  // and returns as soon as that end is seen. Should a wait fail, or the pipe
  // end first, it waits for the process alone.
  void drainUntilProcessEnds(HANDLE process);
  // After the end: what the pipe holds, whole, and what comes within a few
  // milliseconds, at most one buffer more: a process that the Java process
  // started may hold the pipe and write into it for good, and must not hold
  // up the end of the run. What it writes later is drained by
  // drainUntilPipeEnds.
  void takeLastOutput();
  // Goes on draining (after STOPPED) until the pipe has ended, that is until
  // nothing that the Java process started still holds it, so that such a
  // process does not wait on a full pipe meanwhile; at most `limitMs`. True
  // when the pipe has ended.
  bool drainUntilPipeEnds(DWORD limitMs);

 private:
  // Makes sure a read is under way; false when the pipe has ended. Sets
  // `ready` when the read completed at once.
  bool readPending(bool* ready = nullptr);
  // Gives the bytes handed on.
  DWORD handOn();
  void waitForProcessAlone(HANDLE process);

  HANDLE readEnd_;
  Sink sink_;
  OVERLAPPED overlapped_;
  bool pending_;
  char buffer_[32768];
};
