// The service run's log and its one writer. Under the Service Control Manager
// the host has no standard output or error, so its messages, and everything
// the Java process prints, would be lost. The log beside the executable (named
// by besideExecutable) takes their place.
//
// The Java process's output reaches the log through the writer, from the
// drain of its output pipe (output_pipe_drain.h), and so do the host's marker lines.
// The writer takes one write at a time, starts a line of the host on a line of
// its own, moves the log aside whenever it has passed its limit, and never
// makes a writer wait: a write that fails is dropped and counted, and the next
// write that succeeds is preceded by a line saying how much was lost. The
// host's other messages, written by its C runtime wherever they come from,
// go straight to the log, each as one append: between two of the writer's
// writes, never into one (the writer points the runtime at the new log when
// it moves the old one aside).
// Its lines and its rotation rule need no system call (service_log_text.h,
// tested natively).
//
// Two runs at once: after its last line a run releases the log (it then opens
// it only for each write, which only the output of a process that outlived the
// Java process still makes) and never moves it aside again; the next run,
// which may start during that run's 30-second linger, owns the rotation. Each
// write is one append, so neither run's lines are cut into the other's.
#pragma once

#include "output_tail.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The writer's state, the service run's only: one of the records the run's
// shared state is split into (service.h).
struct ServiceLogWriter {
  ServiceLogWriter();

  // Guards everything below.
  CRITICAL_SECTION lock;
  char path[MAX_PATH + 4];
  // Not inheritable: no process of the server holds the log, so it can be moved.
  HANDLE file;
  // After the run's last line: open for each write only, never moved aside.
  bool released;
  // What the log holds, as far as this writer knows.
  uint64_t size;
  uint64_t rotationRetryFrom;
  uint64_t lostBytes;
  // The log, as this writer wrote it, ends within a line: the server's open
  // line, or one that a failed write cut.
  bool lineOpen;
  OutputTail serverOutputTail;
  // The previous old copy, replaced by the last move and deleted already
  // (gone once this handle closes), emptied a step at each write of the
  // server's that follows; nullptr when there is none.
  HANDLE discarded;
  uint64_t discardedSize;
};

extern ServiceLogWriter serviceLogWriter;

// When standard error is missing or invalid: moves a log over its size limit
// aside, opens the log for appending (others may read and append), makes it
// the standard output and error of the host and of its C runtime, and writes
// the start line. True when the log is in use. Call it before anything is
// written, on the main thread before any other thread exists.
bool openServiceLogWhenStandardErrorIsMissing();
// Whether the run writes into the log: set by the call above and never
// changed afterwards, so any thread may ask.
bool serviceLogInUse();

// The Java process's output as its drain reads it: kept for the end event and
// written to the log.
void writeServerOutput(const char* bytes, size_t length);
// The last lines of the Java process's output (output_tail.h).
size_t serverOutputTail(char* buffer, size_t size);

// Writes the line naming the Java runtime that "javapath: auto:<major>"
// found; for a run whose log is in use.
void writeJavaRuntimeLine(const char* what);

// Writes the STOPPED line, with the codes of the report that follows it and,
// when not null, why the run ended so; for a run whose log is in use.
void writeStoppedLine(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode, const char* why = nullptr);

// After the run's last line, before the STOPPED report (see above).
void releaseServiceLog();
