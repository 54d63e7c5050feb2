// Bytes of a file read as the host's C library reads a file opened in text
// mode, piece by piece as fgets gives them: CR LF reads as LF (a lone CR
// stays), a byte 0x1A ends the file, and a piece ends after a line feed or
// when the buffer is full. Zero bytes pass through. The real programs' Wine
// tests check the same reading on files of these bytes.
#pragma once

#include <cstddef>

struct TextModeBytes {
  const unsigned char* data;
  size_t size;
  size_t at;
};

// A SettingsPieceReader over a TextModeBytes.
bool readTextModePiece(char* buffer, int capacity, void* source);
