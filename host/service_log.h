// The service run's log. Under the Service Control Manager the host has no
// standard output or error, so its messages, and everything the Java process
// prints through the handles it inherits, would be lost. The log beside the
// executable (named by besideExecutable) takes their place. Its lines and its
// rotation rule need no system call (service_log_text.cpp, tested natively);
// opening it and binding the standard handles do (service_log.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// When standard error is missing or invalid: moves a log over its size limit
// aside, opens the log for appending (inheritable, others may read and
// append), makes it the standard output and error of the host and of its C
// runtime, and writes the start line. True when the log is in use. Call it
// before anything is written.
bool openServiceLogWhenStandardErrorIsMissing();

// Writes the line that marks the STOPPED report; for a run whose log is in use.
void noteStoppedReport(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode);

// A log larger than this at the start of a run becomes "<log>.1" (the one old
// copy kept), so the log cannot grow without bound.
const uint64_t serviceLogLimitBytes = 10u * 1024u * 1024u;

// Where the old log goes: `logPath` with ".1" appended. False, with `buffer`
// empty, when that does not fit.
bool rotatedLogPath(const char* logPath, char* buffer, size_t size);

bool logNeedsRotation(uint64_t logSize);

// A local date and time, as the system gives it.
struct LogTime {
  unsigned year, month, day, hour, minute, second;
};

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: service run started (process N)\n".
// False, with `buffer` empty, when the line does not fit.
bool formatRunStartLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: reported STOPPED (process N, exit
// code W, service-specific exit code S)\n", with the codes of the report.
bool formatStoppedLine(const LogTime& time, unsigned long processId, uint32_t win32ExitCode,
                       uint32_t serviceSpecificExitCode, char* buffer, size_t size);
