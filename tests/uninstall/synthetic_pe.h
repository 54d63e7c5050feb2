// Small PE headers laid out by hand for the tests: a DOS header pointing at a
// PE signature, a COFF header, an optional header that holds SizeOfHeaders,
// and a section table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "little_endian.h"

namespace synthetic_pe {

struct Section {
  uint32_t rawPointer;
  uint32_t rawSize;
};

struct Headers {
  uint32_t newHeader = 0x40;
  uint16_t optionalSize = 0xE0;  // PE32
  uint32_t headersSize = 0x200;
  std::vector<Section> sections;
  // When set, replaces the number of sections written in the COFF header.
  int sectionCountOverride = -1;
};

inline void put(std::string& b, size_t at, uint32_t value, int width) {
  if (b.size() < at + width) b.resize(at + width, '\0');
  writeLittleEndian(reinterpret_cast<unsigned char*>(&b[at]), value, width);
}

// The headers alone, up to the end of the section table.
inline std::string headerBytes(const Headers& h) {
  std::string b(0x40, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put(b, 0x3C, h.newHeader, 4);
  const size_t coff = h.newHeader + 4;
  put(b, h.newHeader, 0x00004550, 4);  // "PE\0\0"
  put(b, coff, 0x14C, 2);             // i386
  put(b, coff + 2, h.sectionCountOverride >= 0 ? h.sectionCountOverride : h.sections.size(), 2);
  put(b, coff + 16, h.optionalSize, 2);
  const size_t optional = coff + 20;
  if (h.optionalSize) put(b, optional + h.optionalSize - 1, 0, 1);
  if (h.optionalSize >= 64) put(b, optional + 60, h.headersSize, 4);
  size_t at = optional + h.optionalSize;
  for (const Section& s : h.sections) {
    put(b, at + 16, s.rawSize, 4);
    put(b, at + 20, s.rawPointer, 4);
    put(b, at + 39, 0, 1);
    at += 40;
  }
  return b;
}

// A whole image of `size` bytes: the headers, then zero bytes.
inline std::string image(const Headers& h, size_t size) {
  std::string b = headerBytes(h);
  b.resize(size, '\0');
  return b;
}

}  // namespace synthetic_pe
