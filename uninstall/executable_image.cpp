// Finds the end of a PE image from its DOS header, COFF header, optional
// header and section table. Every field is read through ImageBytes, which
// refuses bytes beyond its length, and every offset is formed in 64 bits from
// 32- and 16-bit fields, so no header, however malformed, reads out of bounds.
#include "executable_image.h"

#include <cstring>

namespace {

const uint64_t kNewHeaderPointer = 0x3C;  // e_lfanew in the DOS header
const uint64_t kCoffHeaderSize = 20;
const uint64_t kSignatureSize = 4;
const uint64_t kSizeOfHeadersInOptional = 60;  // the same in PE32 and PE32+
const uint64_t kSectionHeaderSize = 40;
const uint64_t kSizeOfRawDataInSection = 16;  // PointerToRawData follows it

uint32_t word16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

uint32_t word32(const unsigned char* p) { return word16(p) | word16(p + 2) << 16; }

bool read32(ImageBytes& bytes, uint64_t offset, uint32_t& value) {
  unsigned char b[4];
  if (!bytes.readAt(offset, b, sizeof b)) return false;
  value = word32(b);
  return true;
}

}  // namespace

// Up to the PE signature the bytes may be anything (a DOS program, a block of
// data alone): such a file is not an image and there is nothing to check.
// Once the signature stands where the DOS header points, the file says it is a
// PE image; if its headers then do not fit, where the image ends is unknown,
// any data offset might lie inside it, and the file is called damaged rather
// than trusted.
ImageEnd findImageEnd(ImageBytes& bytes, uint64_t& end) {
  end = 0;
  unsigned char dos[2];
  uint32_t newHeader = 0;
  if (!bytes.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return ImageEnd::notAnImage;
  if (!read32(bytes, kNewHeaderPointer, newHeader)) return ImageEnd::notAnImage;
  unsigned char signature[kSignatureSize];
  if (!bytes.readAt(newHeader, signature, sizeof signature) || memcmp(signature, "PE\0\0", sizeof signature) != 0)
    return ImageEnd::notAnImage;

  unsigned char coff[kCoffHeaderSize];
  const uint64_t coffAt = static_cast<uint64_t>(newHeader) + kSignatureSize;
  if (!bytes.readAt(coffAt, coff, sizeof coff)) return ImageEnd::damaged;
  const uint32_t sectionCount = word16(coff + 2);
  const uint32_t optionalSize = word16(coff + 16);
  const uint64_t optionalAt = coffAt + kCoffHeaderSize;
  // An image without room for SizeOfHeaders in its optional header is not one
  // that Windows loads.
  uint32_t headersSize = 0;
  if (optionalSize < kSizeOfHeadersInOptional + 4 ||
      !read32(bytes, optionalAt + kSizeOfHeadersInOptional, headersSize))
    return ImageEnd::damaged;

  uint64_t imageEnd = headersSize;
  const uint64_t sectionsAt = optionalAt + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    unsigned char section[kSectionHeaderSize];
    if (!bytes.readAt(sectionsAt + i * kSectionHeaderSize, section, sizeof section)) return ImageEnd::damaged;
    const uint32_t rawSize = word32(section + kSizeOfRawDataInSection);
    const uint32_t rawPointer = word32(section + kSizeOfRawDataInSection + 4);
    // A section with no bytes in the file (.bss) may carry any pointer.
    if (rawSize != 0 && static_cast<uint64_t>(rawPointer) + rawSize > imageEnd)
      imageEnd = static_cast<uint64_t>(rawPointer) + rawSize;
  }
  end = imageEnd;
  return ImageEnd::found;
}

bool MemoryImageBytes::readAt(uint64_t offset, void* into, size_t count) {
  if (!bytes_ || offset > size_ || count > size_ - offset) return false;
  if (count) memcpy(into, bytes_ + offset, count);
  return true;
}
