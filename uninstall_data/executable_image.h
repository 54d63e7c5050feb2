// The end of the PE image that UlvaneUninstall.exe starts with, before which
// the appended uninstall data may not begin. No system call: it reads the
// file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ImageEnd {
  notAnImage,  // no DOS header, or no PE header where it points
  damaged,     // a PE signature whose headers do not fit the bytes
  found,
};

// Where the PE image at the start of `bytes` ends on disk: the largest
// PointerToRawData + SizeOfRawData of its sections, and at least
// SizeOfHeaders. Appended data may only begin at or after that point.
ImageEnd findImageEnd(const unsigned char* bytes, size_t size, uint64_t& end);

// Where the image's certificate table (its Authenticode signature) lies, as
// its data directory says: a file offset and a size. False when the bytes are
// no PE image whose headers fit them, or the entry is missing or empty.
bool findCertificateTable(const unsigned char* bytes, size_t size, uint64_t& offset, uint64_t& tableSize);
