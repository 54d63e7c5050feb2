// Little-endian fields of files (the uninstall data, PE headers), read and
// written byte by byte so that neither alignment nor the host's byte order
// matters.
#pragma once

#include <cstdint>

inline uint16_t readLittleEndian16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t readLittleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The `width` low bytes of `value` (2 for a 16-bit field, 4 for a 32-bit
// one), least significant first, from `p` on.
inline void writeLittleEndian(unsigned char* p, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
}
