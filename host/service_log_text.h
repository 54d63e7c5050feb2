// The service log's lines and its rotation rule: no system call, tested
// natively.
#pragma once

#include <cstddef>
#include <cstdint>

// A log larger than this, at the start of a run or before any write during
// it, becomes "<log>.1" (the one old copy kept), so the log cannot grow
// without bound: each file holds at most the limit and one write.
const uint64_t serviceLogLimitBytes = 10u * 1024u * 1024u;
// When the log cannot be moved aside (another program holds it open without
// letting it be renamed), the next attempt comes after this much more.
const uint64_t serviceLogRetryStepBytes = 1024u * 1024u;

// Where the old log goes: `logPath` with ".1" appended. False, with `buffer`
// empty, when that does not fit.
bool rotatedLogPath(const char* logPath, char* buffer, size_t size);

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

// A local date and time, as the system gives it.
struct LogTime {
  unsigned year, month, day, hour, minute, second;
};

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: service run started (process N, version V)\n",
// V the product's version.
// False, with `buffer` empty, when the line does not fit.
bool formatRunStartLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: reported STOPPED (process N, exit
// code W, service-specific exit code S)\n", with the codes of the report.
bool formatStoppedLine(const LogTime& time, unsigned long processId, uint32_t win32ExitCode,
                       uint32_t serviceSpecificExitCode, char* buffer, size_t size);

// The first line of a log that the run moved aside while it went on:
// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: this log continues the run of process N\n".
bool formatContinuationLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// Before the first write that succeeds again after writes that failed:
// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: N bytes of output were lost (process
// P): the log could not be written\n".
bool formatLostOutputLine(const LogTime& time, unsigned long processId, uint64_t lostBytes, char* buffer,
                          size_t size);
