/*
 * Hands out text-mode pieces by moving the position in the caller's TextModeBytes forward, so each
 * call goes on where the last one stopped.
 */
#include "text_mode_pieces.h"

namespace {

const unsigned char endOfFileByte = 0x1A;

bool atEnd(const TextModeBytes& bytes) { return bytes.at >= bytes.size || bytes.data[bytes.at] == endOfFileByte; }

}  // namespace

bool readTextModePiece(char* buffer, int capacity, void* source) {
  TextModeBytes& bytes = *static_cast<TextModeBytes*>(source);
  // With a capacity below 2 no character fits beside the terminating zero.
  if (capacity < 2 || atEnd(bytes)) return false;
  int length = 0;
  while (length < capacity - 1 && !atEnd(bytes)) {
    char c = static_cast<char>(bytes.data[bytes.at++]);
    if (c == '\r' && bytes.at < bytes.size && bytes.data[bytes.at] == '\n') c = bytes.data[bytes.at++];
    buffer[length++] = c;
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return true;
}
