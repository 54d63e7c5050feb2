#include "service_log.h"

#include "host_context.h"
#include "service_log_directory.h"
#include "service_log_text.h"
#include "settings.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

ServiceLogWriter serviceLogWriter;

namespace {

// Written once, before any other thread exists.
bool logInUse = false;

}  // namespace

ServiceLogWriter::ServiceLogWriter()
    : path(), file(nullptr), released(false), size(0), rotationRetryFrom(0), lostBytes(0), lineOpen(false),
      serverOutputTail(), discarded(nullptr), discardedSize(0) {
  InitializeCriticalSection(&lock);
}

namespace {

class Hold {
 public:
  Hold() { EnterCriticalSection(&serviceLogWriter.lock); }
  ~Hold() { LeaveCriticalSection(&serviceLogWriter.lock); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

bool standardErrorUsable() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!error || error == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(error) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

LogTime now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

uint64_t sizeOf(HANDLE file) {
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  return (static_cast<uint64_t>(high) << 32) | low;
}

// Shared for appending too: after its STOPPED report a previous run lingers
// and may still append while the next run has the log open.
HANDLE openForAppending(const char* path) {
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// A marker line as the host's text-mode streams would write it: its line
// feed preceded by a carriage return. False when there is no room.
bool endWithCrLf(char* line, size_t size) {
  size_t length = strlen(line);
  if (!length || line[length - 1] != '\n' || length + 2 > size) return false;
  line[length - 1] = '\r';
  line[length] = '\n';
  line[length + 1] = '\0';
  return true;
}

// The C runtime read its standard handles at start-up, when there were none:
// descriptors 1 and 2 take `target` (a handle of the log's, or of NUL while
// the log is moved), and the streams, which this runtime may have left
// without a descriptor, are pointed at them. Unbuffered, so that each message
// is one write and none is lost when the process is ended. The handles that
// the descriptors held before are closed.
bool bindRuntimeStreams(HANDLE target) {
  if (!target) return false;
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(target), _O_TEXT);
  if (descriptor < 0) {
    CloseHandle(target);
    return false;
  }
  bool bound = (descriptor == 1 || _dup2(descriptor, 1) == 0) && (descriptor == 2 || _dup2(descriptor, 2) == 0);
  if (descriptor != 1 && descriptor != 2) _close(descriptor);
  if (!bound) return false;
  if (_fileno(stdout) != 1) stdout->_file = 1;
  if (_fileno(stderr) != 2) stderr->_file = 2;
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stderr, nullptr, _IONBF, 0);
  // The runtime duplicates handles as inheritable: the Java process must
  // not hold the log, or it could not be moved aside.
  for (int standard = 1; standard <= 2; ++standard) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(standard));
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    SetStdHandle(standard == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, handle);
  }
  return true;
}

HANDLE openNul() {
  HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  return nul == INVALID_HANDLE_VALUE ? nullptr : nul;
}

// The writer's own calls, under its lock.

bool openLocked() {
  ServiceLogWriter& w = serviceLogWriter;
  if (w.file) return true;
  w.file = openForAppending(w.path);
  if (!w.file) return false;
  w.size = sizeOf(w.file);
  return true;
}

void closeLocked() {
  ServiceLogWriter& w = serviceLogWriter;
  if (!w.file) return;
  CloseHandle(w.file);
  w.file = nullptr;
}

// One append; gives how many of the bytes were written (all, unless it
// failed), by which the log's size and line state are kept.
size_t appendLocked(const char* bytes, size_t length) {
  ServiceLogWriter& w = serviceLogWriter;
  DWORD written = 0;
  // A write that fails part way still says how much it wrote.
  WriteFile(w.file, bytes, static_cast<DWORD>(length), &written, nullptr);
  w.size += written;
  w.lineOpen = logEndsWithinLine(w.lineOpen, bytes, written);
  return written;
}

// Whether `path` can be opened for deletion now, which a move of it needs.
bool movable(const char* path) {
  HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Freeing the previous old copy's space. Under Wine a move that replaces a
// full old copy frees it inside the Wine server, which holds up every process
// (the Java process's writes too) for as long as that takes, some 10 ms for
// 10 MiB, and so would emptying it at once in the host: the output pipe
// fills meanwhile. So the old copy is first set aside under a name of its
// own, open here and deleted at once after the move (gone when its handle
// closes, also should the host end), and emptied a quarter of a MiB at each
// write of the server's that follows, which is quick enough for the pipe.
// Only a plain file of one name is set aside (a link is opened as itself),
// and only when the log can be moved over it.
const uint64_t discardStepBytes = 256 * 1024;

void closeDiscarded() {
  ServiceLogWriter& w = serviceLogWriter;
  if (!w.discarded) return;
  CloseHandle(w.discarded);
  w.discarded = nullptr;
}

// One step of emptying the set-aside old copy; closed (so gone) once empty.
void shrinkDiscardedLocked() {
  ServiceLogWriter& w = serviceLogWriter;
  if (!w.discarded) return;
  w.discardedSize = w.discardedSize > discardStepBytes ? w.discardedSize - discardStepBytes : 0;
  LONG high = static_cast<LONG>(w.discardedSize >> 32);
  SetLastError(NO_ERROR);
  DWORD low = w.discardedSize ? SetFilePointer(w.discarded, static_cast<LONG>(w.discardedSize), &high, FILE_BEGIN) : 0;
  if (!w.discardedSize || (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) ||
      !SetEndOfFile(w.discarded))
    closeDiscarded();
}

// The old copy, opened and renamed to `aside`; nullptr when it is not set
// aside (there is none, or it is not a plain file, or the log cannot be moved).
HANDLE setOldCopyAside(const char* log, const char* oldCopy, const char* aside, uint64_t* size) {
  HANDLE file = CreateFileA(oldCopy, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1 &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) && movable(log) &&
      MoveFileExA(oldCopy, aside, 0)) {
    *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return file;
  }
  CloseHandle(file);
  return nullptr;
}

// Moves the log over the old copy: true when it was moved.
bool replaceOldCopy(const char* log, const char* oldCopy) {
  ServiceLogWriter& w = serviceLogWriter;
  // One at a time: a copy still being emptied (only after a rotation that
  // came within some MiB of the last) is let go whole.
  closeDiscarded();
  char aside[MAX_PATH + 24];
  HANDLE set = nullptr;
  uint64_t size = 0;
  if (snprintf(aside, sizeof aside, "%s.discarded", oldCopy) < static_cast<int>(sizeof aside))
    set = setOldCopyAside(log, oldCopy, aside, &size);
  bool moved = MoveFileExA(log, oldCopy, MOVEFILE_REPLACE_EXISTING) != 0;
  if (set && !moved) {
    // Back under its name, whole, as if it had not been touched.
    MoveFileExA(aside, oldCopy, 0);
    CloseHandle(set);
    return false;
  }
  if (set) {
    DeleteFileA(aside);
    w.discarded = set;
    w.discardedSize = size;
  }
  return moved;
}

// The log becomes the one old copy, replacing the previous one; when it
// cannot be moved it is kept, and the move tried again a step later. A log
// moved during the run begins with the line that says whose run it continues.
void rotateLocked(bool continuing) {
  ServiceLogWriter& w = serviceLogWriter;
  char oldCopy[MAX_PATH + 8];
  bool moved = false;
  if (rotatedLogPath(w.path, oldCopy, sizeof oldCopy)) {
    // None of the host's handles may hold the log while it is moved.
    closeLocked();
    bindRuntimeStreams(openNul());
    moved = replaceOldCopy(w.path, oldCopy);
    bindRuntimeStreams(openForAppending(w.path));
  }
  if (!openLocked()) return;
  if (!moved) {
    w.rotationRetryFrom = rotationRetrySize(w.size);
    return;
  }
  w.rotationRetryFrom = 0;
  w.lineOpen = false;
  char line[160];
  if (continuing && formatContinuationLine(now(), GetCurrentProcessId(), line, sizeof line) &&
      endWithCrLf(line, sizeof line))
    appendLocked(line, strlen(line));
}

bool rotationDueLocked() {
  const ServiceLogWriter& w = serviceLogWriter;
  return w.file && !w.released && logRotationDue(w.size, w.rotationRetryFrom);
}

// The line of what was lost, when it is written whole; the count then starts
// again. When it is not, the count stays as it was (the line itself is not
// counted). A line that cannot be formatted is left out, the count kept.
bool appendLostLineLocked() {
  ServiceLogWriter& w = serviceLogWriter;
  char line[200];
  if (!formatLostOutputLine(now(), GetCurrentProcessId(), w.lostBytes, line, sizeof line) ||
      !endWithCrLf(line, sizeof line))
    return true;
  size_t length = strlen(line);
  if (appendLocked(line, length) != length) return false;
  w.lostBytes = 0;
  return true;
}

// Every write of the log, a line of the host's or the server's output, in the
// steps that planLogWrite gives: the open line ended, the rotation when due
// (unless the caller holds it back), the line of what was lost, then the
// bytes; never a wait. What is not written is counted as lost. True when
// `bytes` were written whole.
bool writeLocked(const char* bytes, size_t length, bool hostLine, bool mayRotate = true) {
  ServiceLogWriter& w = serviceLogWriter;
  if (!length) return true;
  const LogWritePlan plan = planLogWrite(hostLine, w.lineOpen, mayRotate && rotationDueLocked(), w.lostBytes != 0);
  size_t unwritten = length;
  for (size_t i = 0; i < plan.count; ++i) {
    const LogStep step = plan.steps[i];
    if (step == LogStep::Rotation) {
      rotateLocked(true);
      continue;
    }
    if (!openLocked()) break;
    if (step == LogStep::LineBreak && appendLocked("\r\n", 2) != 2) break;
    if (step == LogStep::LostLine && !appendLostLineLocked()) break;
    if (step == LogStep::Bytes) unwritten = length - appendLocked(bytes, length);
  }
  w.lostBytes += unwritten;
  if (w.released) closeLocked();
  return unwritten == 0;
}

// A marker line of the host, formatted with its line feed.
void writeHostLine(char* line, size_t size) {
  if (!endWithCrLf(line, size)) return;
  Hold hold;
  writeLocked(line, strlen(line), true);
}

}  // namespace

bool openServiceLogWhenStandardErrorIsMissing() {
  if (standardErrorUsable()) return false;
  ServiceLogWriter& w = serviceLogWriter;
  char directory[MAX_PATH];
  readServiceLogDirectory(hostContext.executablePath, directory, sizeof directory);
  // A directory that was not made (or cannot be) leaves the log beside the
  // executable, where LocalSystem may write it.
  if (directory[0]) CreateDirectoryA(directory, nullptr);
  Hold hold;
  if (!serviceLogPath(hostContext.executablePath, directory, w.path, sizeof w.path) || !openLocked()) {
    if (!directory[0] || !serviceLogPath(hostContext.executablePath, "", w.path, sizeof w.path) || !openLocked())
      return false;
  }
  // At the start as during the run; the start line comes first in a new log.
  if (logNeedsRotation(w.size)) rotateLocked(false);
  if (!bindRuntimeStreams(openForAppending(w.path))) {
    // Not left open for nothing: it does not share deletion, so the next run
    // could not move the log aside while this one lives.
    closeLocked();
    return false;
  }
  char line[160];
  if (formatRunStartLine(now(), GetCurrentProcessId(), line, sizeof line) && endWithCrLf(line, sizeof line))
    writeLocked(line, strlen(line), true);
  logInUse = true;
  return true;
}

bool serviceLogInUse() { return logInUse; }

void writeServerOutput(const char* bytes, size_t length) {
  Hold hold;
  ServiceLogWriter& w = serviceLogWriter;
  keepOutput(w.serverOutputTail, bytes, length);
  // The server's open line ends in the old log before the log is moved aside.
  size_t head = rotationDueLocked() ? serverBytesBeforeRotation(bytes, length, w.lineOpen, w.size) : 0;
  if (head) writeLocked(bytes, head, false, false);
  if (head < length) writeLocked(bytes + head, length - head, false);
  shrinkDiscardedLocked();
}

size_t serverOutputTail(char* buffer, size_t size) {
  Hold hold;
  return outputTailText(serviceLogWriter.serverOutputTail, buffer, size);
}

void writeJavaRuntimeLine(const char* what) {
  char line[700];
  if (formatJavaRuntimeLine(now(), GetCurrentProcessId(), what, line, sizeof line)) writeHostLine(line, sizeof line);
}

void writeStoppedLine(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode, const char* why) {
  char line[400];
  if (formatStoppedLine(now(), GetCurrentProcessId(), win32ExitCode, serviceSpecificExitCode, why, line,
                        sizeof line))
    writeHostLine(line, sizeof line);
}

void releaseServiceLog() {
  Hold hold;
  serviceLogWriter.released = true;
  closeLocked();
  closeDiscarded();
  // Nothing of the host's is written after the run's last line.
  bindRuntimeStreams(openNul());
}
