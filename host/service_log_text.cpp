/*
 * Decides when the log is moved aside and in what order a write proceeds, and builds the host's
 * marker lines, all from the values passed in, with no state kept here. The writer in
 * service_log.cpp passes its size, retry size and open-line flag, carries out the returned plan
 * under its lock, and updates those values from what was really written. Each formatter ends its
 * line with a bare line feed, which endWithCrLf there relies on.
 */
#include "service_log_text.h"

#include <cstdio>
#include <cstring>

#include "path_text.h"
#include "ulvane_version.h"

namespace {

bool fail(char* buffer, size_t size) {
  if (size) buffer[0] = '\0';
  return false;
}

// snprintf returns the length the whole text needs, without the terminator, so a result equal to
// `size` is already a cut line: a 160-byte buffer takes at most 159 characters.
bool formatted(int written, char* buffer, size_t size) {
  if (written < 0 || static_cast<size_t>(written) >= size) return fail(buffer, size);
  return true;
}

}  // namespace

bool logNeedsRotation(uint64_t logSize) { return logSize > serviceLogLimitBytes; }

bool logRotationDue(uint64_t logSize, uint64_t retryFromSize) {
  // Both conditions must hold: after a failed move at 10 MiB + 100 bytes, the next is due from 11
  // MiB + 100 bytes.
  return logNeedsRotation(logSize) && logSize >= retryFromSize;
}

uint64_t rotationRetrySize(uint64_t logSize) { return logSize + serviceLogRetryStepBytes; }

size_t serverBytesBeforeRotation(const char* bytes, size_t length, bool lineOpen, uint64_t logSize) {
  if (!lineOpen || logSize >= serviceLogLimitBytes + serviceLogLineSlackBytes) return 0;
  const void* lineFeed = memchr(bytes, '\n', length);
  // With a line open, "ab\ncd" gives 3: the caller writes "ab\n" with rotation held back, then
  // "cd" through a plan that rotates first.
  return lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - bytes) + 1 : length;
}

bool logEndsWithinLine(bool lineOpen, const char* bytes, size_t written) {
  // With nothing written there is no last byte to look at, and bytes[written - 1] would read
  // before the buffer.
  return written ? bytes[written - 1] != '\n' : lineOpen;
}

LogWritePlan planLogWrite(bool hostLine, bool lineOpen, bool rotationDue, bool outputLost) {
  LogWritePlan plan = {};
  // Server output with nothing lost gets no break, even when a rotation is due. With all four
  // flags set, the plan fills `steps` exactly.
  if (lineOpen && (hostLine || outputLost)) plan.steps[plan.count++] = LogStep::LineBreak;
  if (rotationDue) plan.steps[plan.count++] = LogStep::Rotation;
  if (outputLost) plan.steps[plan.count++] = LogStep::LostLine;
  plan.steps[plan.count++] = LogStep::Bytes;
  return plan;
}

bool formatRunStartLine(const LogTime& t, unsigned long processId, char* buffer, size_t size) {
  if (!size) return false;
  return formatted(snprintf(buffer, size, "%04u-%02u-%02u %02u:%02u:%02u UlvaneWinservice: service run started (process %lu"
                                          ", version " ULVANE_VERSION ")\n",
                            t.year, t.month, t.day, t.hour, t.minute, t.second, processId),
                   buffer, size);
}

bool formatJavaRuntimeLine(const LogTime& t, unsigned long processId, const char* what, char* buffer, size_t size) {
  if (!size) return false;
  return formatted(snprintf(buffer, size, "%04u-%02u-%02u %02u:%02u:%02u UlvaneWinservice: starting %s (process %lu)\n",
                            t.year, t.month, t.day, t.hour, t.minute, t.second, what, processId),
                   buffer, size);
}

bool formatStoppedLine(const LogTime& t, unsigned long processId, uint32_t win32ExitCode,
                       uint32_t serviceSpecificExitCode, const char* why, char* buffer, size_t size) {
  if (!size) return false;
  // A `why` too long for the buffer loses the whole line, not just its end.
  return formatted(snprintf(buffer, size,
                            "%04u-%02u-%02u %02u:%02u:%02u UlvaneWinservice: reported STOPPED (process %lu, exit code "
                            "%lu, service-specific exit code %lu)%s%s\n",
                            t.year, t.month, t.day, t.hour, t.minute, t.second, processId,
                            static_cast<unsigned long>(win32ExitCode),
                            static_cast<unsigned long>(serviceSpecificExitCode), why ? ": " : "", why ? why : ""),
                   buffer, size);
}

bool formatContinuationLine(const LogTime& t, unsigned long processId, char* buffer, size_t size) {
  if (!size) return false;
  return formatted(snprintf(buffer, size, "%04u-%02u-%02u %02u:%02u:%02u UlvaneWinservice: this log continues the run of process %lu\n",
                            t.year, t.month, t.day, t.hour, t.minute, t.second, processId),
                   buffer, size);
}

bool formatLostOutputLine(const LogTime& t, unsigned long processId, uint64_t lostBytes, char* buffer, size_t size) {
  if (!size) return false;
  return formatted(snprintf(buffer, size,
                            "%04u-%02u-%02u %02u:%02u:%02u UlvaneWinservice: %llu bytes of output were lost (process "
                            "%lu): the log could not be written\n",
                            t.year, t.month, t.day, t.hour, t.minute, t.second,
                            static_cast<unsigned long long>(lostBytes), processId),
                   buffer, size);
}
