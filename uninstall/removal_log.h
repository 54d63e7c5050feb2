// The uninstaller's log file (/LOG=): opened for appending only, never
// through a link, never inside the installation directory; a log that
// cannot be opened or written is simply not written, and changes nothing of
// the removal. Its lines are written in blocks: kept in memory and written
// when the block is full, at least once a second by a thread of the log's
// own, and when the log is closed. Only the thread that removes (the worker,
// or the silent run's main thread) opens, writes and closes it.
#pragma once

#include <windows.h>

#include "removal_paths.h"

enum class LogOpening { none, opened, notWritten, insideInstallation };

// Bytes of lines kept before they are written.
const size_t logBlockSize = 32768;

struct RemovalLog {
  RemovalLog() = default;
  RemovalLog(const RemovalLog&) = delete;
  RemovalLog& operator=(const RemovalLog&) = delete;
  ~RemovalLog();

  HANDLE file = INVALID_HANDLE_VALUE;
  char path[removalPathSize] = "";  // the full path, once known
  // The block, shared with the thread that writes it each second under
  // `lock`; a write that failed stops all further ones.
  CRITICAL_SECTION lock;
  char block[logBlockSize];
  size_t used = 0;
  bool failed = false;
  HANDLE stop = nullptr;
  HANDLE writer = nullptr;
};

// Opens `name` (relative names against the current directory) for appending:
// created when missing, never truncated. Its directories are held as the
// removal holds its own (held_directories.h) while it is opened, and the
// file is checked by its handle: refused (notWritten) for a device or a name
// Windows reads specially, a path through a link, a directory, a link, a
// file with more than one name (a hard link), an existing file owned by
// anyone but Administrators, SYSTEM, this process's token's owner or its
// user, and
// any file that is not on a disk. A new log gets the uninstaller's private
// DACL (private_file_security.h). insideInstallation when it lies inside
// `installDirectory` (both compared in their long forms), which is removed
// with it.
LogOpening openRemovalLog(RemovalLog& log, const char* name, const char* installDirectory);

inline bool removalLogOpen(const RemovalLog& log) { return log.file != INVALID_HANDLE_VALUE; }

// Adds one line with the local time; nothing when the log is not open.
void writeLogLine(RemovalLog& log, const char* text);

// Writes what is kept and closes the file.
void closeRemovalLog(RemovalLog& log);

// The lines of the start: the program's path and version, its arguments,
// whether the process is elevated, the Windows version.
void writeLogStart(RemovalLog& log, const char* executablePath, const char* arguments);
