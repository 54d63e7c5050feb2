// The names of the service log that the host writes beside its executable:
// formed here only, for the host that writes it and the uninstaller that
// removes it. No system call.
#pragma once

#include <cstddef>

// The log of the host at `hostPath`: that path with its extension replaced by
// ".log" (besideExecutable). False, with `log` empty, when it does not fit
// `size` bytes. `log` may be `hostPath` itself.
bool serviceLogPath(const char* hostPath, char* log, size_t size);

// Where a log that grew too large goes, the one old copy kept: `logPath` with
// ".1" appended. False, with `rotated` empty, when that does not fit.
bool rotatedLogPath(const char* logPath, char* rotated, size_t size);
