// The service log's lines and its rotation rule: no system call, tested
// natively.
#pragma once

#include <cstddef>
#include <cstdint>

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

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: service run started (process N, version V)\n",
// V the product's version.
// False, with `buffer` empty, when the line does not fit.
bool formatRunStartLine(const LogTime& time, unsigned long processId, char* buffer, size_t size);

// "YYYY-MM-DD hh:mm:ss UlvaneWinservice: reported STOPPED (process N, exit
// code W, service-specific exit code S)\n", with the codes of the report.
bool formatStoppedLine(const LogTime& time, unsigned long processId, uint32_t win32ExitCode,
                       uint32_t serviceSpecificExitCode, char* buffer, size_t size);
