// Finds the end of a PE image from its DOS header, COFF header, optional
// header and section table. Every field is taken only from bytes that lie
// within the buffer, and every offset is formed in 64 bits from 32- and 16-bit
// fields, so no header, however malformed, reads out of bounds.
#include <cstring>

#include "executable_image.h"
#include "little_endian.h"

namespace {

const uint64_t newHeaderPointer = 0x3C;  // e_lfanew in the DOS header
const uint64_t coffHeaderSize = 20;
const uint64_t signatureSize = 4;
const uint64_t sizeOfHeadersInOptional = 60;  // the same in PE32 and PE32+
const uint64_t sectionHeaderSize = 40;
const uint64_t sizeOfRawDataInSection = 16;  // PointerToRawData follows it
const uint32_t securityDirectory = 4;         // IMAGE_DIRECTORY_ENTRY_SECURITY

// The `count` bytes at `offset`, or null when any of them lies beyond `size`.
const unsigned char* bytesAt(const unsigned char* bytes, size_t size, uint64_t offset, uint64_t count) {
  if (offset > size || count > size - offset) return nullptr;
  return bytes + offset;
}

}  // namespace

// Up to the PE signature the bytes may be anything (a DOS program, a block of
// data alone): such a file is not an image and there is nothing to check.
// Once the signature stands where the DOS header points, the file says it is a
// PE image; if its headers then do not fit, where the image ends is unknown,
// any data offset might lie inside it, and the file is called damaged rather
// than trusted.
ImageEnd findImageEnd(const unsigned char* bytes, size_t size, uint64_t& end) {
  end = 0;
  if (!bytes) return ImageEnd::notAnImage;
  const unsigned char* dos = bytesAt(bytes, size, 0, 2);
  const unsigned char* pointer = bytesAt(bytes, size, newHeaderPointer, 4);
  if (!dos || dos[0] != 'M' || dos[1] != 'Z' || !pointer) return ImageEnd::notAnImage;
  const uint64_t newHeader = readLittleEndian32(pointer);
  const unsigned char* signature = bytesAt(bytes, size, newHeader, signatureSize);
  if (!signature || memcmp(signature, "PE\0\0", signatureSize) != 0) return ImageEnd::notAnImage;

  const uint64_t coffAt = newHeader + signatureSize;
  const unsigned char* coff = bytesAt(bytes, size, coffAt, coffHeaderSize);
  if (!coff) return ImageEnd::damaged;
  const uint32_t sectionCount = readLittleEndian16(coff + 2);
  const uint32_t optionalSize = readLittleEndian16(coff + 16);
  const uint64_t optionalAt = coffAt + coffHeaderSize;
  // An image without room for SizeOfHeaders in its optional header is not one
  // that Windows loads.
  const unsigned char* headersSize = bytesAt(bytes, size, optionalAt + sizeOfHeadersInOptional, 4);
  if (optionalSize < sizeOfHeadersInOptional + 4 || !headersSize) return ImageEnd::damaged;

  uint64_t imageEnd = readLittleEndian32(headersSize);
  const uint64_t sectionsAt = optionalAt + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const unsigned char* section = bytesAt(bytes, size, sectionsAt + i * sectionHeaderSize, sectionHeaderSize);
    if (!section) return ImageEnd::damaged;
    const uint64_t rawSize = readLittleEndian32(section + sizeOfRawDataInSection);
    const uint64_t rawPointer = readLittleEndian32(section + sizeOfRawDataInSection + 4);
    // A section with no bytes in the file (.bss) may carry any pointer.
    if (rawSize != 0 && rawPointer + rawSize > imageEnd) imageEnd = rawPointer + rawSize;
  }
  end = imageEnd;
  return ImageEnd::found;
}

bool findCertificateTable(const unsigned char* bytes, size_t size, uint64_t& offset, uint64_t& tableSize) {
  offset = tableSize = 0;
  uint64_t imageEnd = 0;
  if (findImageEnd(bytes, size, imageEnd) != ImageEnd::found) return false;
  const uint64_t optionalAt = readLittleEndian32(bytes + newHeaderPointer) + signatureSize + coffHeaderSize;
  const uint32_t optionalSize = readLittleEndian16(bytes + optionalAt - coffHeaderSize + 16);
  const unsigned char* magic = bytesAt(bytes, size, optionalAt, 2);
  if (!magic) return false;
  // The count of data directory entries and the entries after it: where they
  // lie differs between PE32 and PE32+.
  uint64_t countAt = 0;
  if (readLittleEndian16(magic) == 0x10B)
    countAt = 92;
  else if (readLittleEndian16(magic) == 0x20B)
    countAt = 108;
  else
    return false;
  const uint64_t entryAt = countAt + 4 + securityDirectory * 8;
  const unsigned char* count = bytesAt(bytes, size, optionalAt + countAt, 4);
  const unsigned char* entry = bytesAt(bytes, size, optionalAt + entryAt, 8);
  if (optionalSize < entryAt + 8 || !count || !entry || readLittleEndian32(count) <= securityDirectory) return false;
  offset = readLittleEndian32(entry);
  tableSize = readLittleEndian32(entry + 4);
  return tableSize != 0;
}
