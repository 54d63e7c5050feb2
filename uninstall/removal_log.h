// The uninstaller's log file (/LOG=): opened for appending only, never
// through a link, never inside the installation directory; a log that
// cannot be opened or written is simply not written, and changes nothing of
// the removal. Only the thread that removes (the worker, or the silent run's
// main thread) touches it.
#pragma once

#include <windows.h>

#include "removal_paths.h"

enum class LogOpening { none, opened, notWritten, insideInstallation };

struct RemovalLog {
  HANDLE file = INVALID_HANDLE_VALUE;
  char path[removalPathSize] = "";  // the full path, once known
};

// Opens `name` (relative names against the current directory) for appending:
// created when missing, never truncated. Refused (notWritten) for a device
// or a name Windows reads specially, a path through a link or at one, a
// directory, and any file that is not on a disk; insideInstallation when it
// lies inside `installDirectory` (both compared in their long forms), which
// is removed with it.
LogOpening openRemovalLog(RemovalLog& log, const char* name, const char* installDirectory);

// Appends one line with the local time; nothing when the log is not open,
// and a write that fails closes it.
void writeLogLine(RemovalLog& log, const char* text);

void closeRemovalLog(RemovalLog& log);

// The lines of the start: the program's path and version, its arguments,
// whether the process is elevated, the Windows version.
void writeLogStart(RemovalLog& log, const char* executablePath, const char* arguments);
