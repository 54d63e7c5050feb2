/*
 * Keeps the newest output in one flat array, oldest byte first, and cuts it down to whole lines
 * when its text is asked for.
 */
#include "output_tail.h"

#include <cstring>

void keepOutput(OutputTail& tail, const char* bytes, size_t length) {
  if (length >= outputTailBytes) {
    memcpy(tail.bytes, bytes + length - outputTailBytes, outputTailBytes);
    // Exactly 2048 bytes into an empty tail drop nothing, so cut keeps its value.
    tail.cut = tail.cut || tail.length > 0 || length > outputTailBytes;
    tail.length = outputTailBytes;
    return;
  }
  if (tail.length + length > outputTailBytes) {
    // With 2000 bytes kept and 100 new ones, the oldest 52 go.
    size_t drop = tail.length + length - outputTailBytes;
    memmove(tail.bytes, tail.bytes + drop, tail.length - drop);
    tail.length -= drop;
    tail.cut = true;
  }
  memcpy(tail.bytes + tail.length, bytes, length);
  tail.length += length;
}

size_t outputTailText(const OutputTail& tail, char* buffer, size_t size) {
  // Without this, size - 1 below would wrap round to a huge value.
  if (!size) return 0;
  size_t begin = 0, end = tail.length;
  if (tail.cut) {
    const void* lineFeed = memchr(tail.bytes, '\n', tail.length);
    // A cut tail without a line feed holds only part of a line, so the text is empty.
    begin = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - tail.bytes) + 1 : tail.length;
  }
  while (end > begin && (tail.bytes[end - 1] == '\n' || tail.bytes[end - 1] == '\r')) --end;
  // The newest lines are the ones to keep when the buffer is short.
  if (end - begin > size - 1) begin = end - (size - 1);
  size_t length = end - begin;
  for (size_t i = 0; i < length; ++i) buffer[i] = tail.bytes[begin + i] ? tail.bytes[begin + i] : '?';
  buffer[length] = '\0';
  return length;
}
