// Little-endian fields of files (the uninstall data, PE headers), read byte
// by byte so that neither alignment nor the host's byte order matters.
#pragma once

#include <cstdint>

inline uint16_t readLittleEndian16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t readLittleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
