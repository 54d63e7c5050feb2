// The last output of the Java process, kept for the event that tells how a
// run ended: the JVM's last words (a main class not found, a heap that could
// not be reserved, an exception) are what an administrator needs there. No
// system call.
#pragma once

#include <cstddef>

// About 2 KiB: enough for a JVM's error and the head of a stack trace, and
// well within what an event's text may hold.
const size_t outputTailBytes = 2048;

struct OutputTail {
  char bytes[outputTailBytes];
  size_t length;
  // Whether output before `bytes` was dropped, so that they may begin within a line.
  bool cut;
};

// Keeps the last outputTailBytes of everything kept so far.
void keepOutput(OutputTail& tail, const char* bytes, size_t length);

// The last lines into `buffer` (always terminated): a line the tail holds only
// in part is left out, line ends at the very end are dropped, and a NUL byte,
// which would end an event's text, becomes '?'. Gives the length.
size_t outputTailText(const OutputTail& tail, char* buffer, size_t size);
