// The service log's lines and its rotation rule: no system call, tested
// natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "service_log_names.h"  // the log's and its old copy's names

// A log larger than this, at the start of a run or before any write during
// it, becomes "<log>.1" (the one old copy kept), so the log cannot grow
// without bound: each file holds at most the limit and one write.
const uint64_t serviceLogLimitBytes = 10u * 1024u * 1024u;
// When the log cannot be moved aside (another program holds it open without
// letting it be renamed), the next attempt comes after this much more.
const uint64_t serviceLogRetryStepBytes = 1024u * 1024u;


bool logNeedsRotation(uint64_t logSize);
// Before a write during the run: whether to move the log aside now, given the
// size from which a failed attempt is retried (0 after none).
bool logRotationDue(uint64_t logSize, uint64_t retryFromSize);
// The size from which a failed rotation at `logSize` is retried.
uint64_t rotationRetrySize(uint64_t logSize);
// How far past the limit the log may grow while a rotation waits for the end
// of the server's current line.
const uint64_t serviceLogLineSlackBytes = 32u * 1024u;
// When a rotation is due before the server's `bytes`: how many of them still
// go to the old log first, so that the server's line open at its end is not
// cut between the two files. None when the log ends on a whole line; up to
// and with the first line feed otherwise; all of them when they hold none,
// the rotation then waiting for a later write; none once the log has passed
// the limit by the slack, so a server that never ends its line cannot keep
// the old log growing.
size_t serverBytesBeforeRotation(const char* bytes, size_t length, bool lineOpen, uint64_t logSize);

// Whether the log ends within a line after `written` bytes of `bytes` were
// appended to it: unless the last of them is a line feed; as it did before
// (`lineOpen`) when none were. A write that failed part way counts with what
// it wrote, so a line it cut is known to be open.
bool logEndsWithinLine(bool lineOpen, const char* bytes, size_t written);

// The steps of one write to the log, in the order they are taken.
enum class LogStep {
  // A line break that ends the log's open line, in the log that holds that
  // line: before the rotation, so that neither the line nor its end goes to
  // the new log, which then begins with its continuation line and no empty
  // line after it.
  LineBreak,
  // The log moved aside; the new one begins with the continuation line.
  Rotation,
  // The line that says how much output was lost since the last write that
  // succeeded.
  LostLine,
  // The write's own bytes; always the last step.
  Bytes,
};

struct LogWritePlan {
  LogStep steps[4];
  size_t count;
};

// The plan of a write: of a line of the host's (`hostLine`) or of the
// server's output, to a log that ends within a line (`lineOpen`, whether it
// is the server's open line or one a failed write cut), with a rotation due
// or not, after output was lost or not. The host's line and the lost line
// each begin on a line of their own; the server's output simply continues
// its line. The writer stops at the first step that fails.
LogWritePlan planLogWrite(bool hostLine, bool lineOpen, bool rotationDue, bool outputLost);

// A local date and time, as the system gives it.
struct LogTime {
  unsigned year, month, day, hour, minute, second;
};

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: service run started (process N, version V)\n",
// V the product's version.
// False, with `buffer` empty, when the line does not fit.
bool formatRunStartLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: starting <what> (process N)\n",
// `what` the Java runtime the run found ("the Java runtime <home>, version
// <v>, chosen by javapath auto:<major>").
bool formatJavaRuntimeLine(const LogTime& time, unsigned long processId, const char* what, char* buffer, size_t size);

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: reported STOPPED (process N, exit
// code W, service-specific exit code S)\n", with the codes of the report;
// with `why` (may be null), ": " and it before the line end.
bool formatStoppedLine(const LogTime& time, unsigned long processId, uint32_t win32ExitCode,
                       uint32_t serviceSpecificExitCode, const char* why, char* buffer, size_t size);

// The first line of a log that the run moved aside while it went on:
// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: this log continues the run of process N\n".
bool formatContinuationLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// Before the first write that succeeds again after writes that failed:
// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: N bytes of output were lost (process
// P): the log could not be written\n".
bool formatLostOutputLine(const LogTime& time, unsigned long processId, uint64_t lostBytes, char* buffer,
                          size_t size);
