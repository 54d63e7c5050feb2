// Where the executable image at the start of a file ends, from its PE headers
// alone. Data appended to an executable may only begin at or after that point.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a file from offset 0 up to some length, read at random.
class ImageBytes {
 public:
  virtual ~ImageBytes() = default;
  // Copies `count` bytes from `offset`; false when any of them lies beyond the
  // length or cannot be read.
  virtual bool readAt(uint64_t offset, void* into, size_t count) = 0;
};

// The first `size` bytes of a file, held in memory.
class MemoryImageBytes : public ImageBytes {
 public:
  MemoryImageBytes(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool readAt(uint64_t offset, void* into, size_t count) override;

 private:
  const unsigned char* bytes_;
  size_t size_;
};

enum class ImageEnd {
  notAnImage,  // no DOS header, or no PE header where it points
  damaged,     // a PE signature whose headers do not fit the bytes
  found,
};

// For a PE image: the largest PointerToRawData + SizeOfRawData of its
// sections, and at least SizeOfHeaders.
ImageEnd findImageEnd(ImageBytes& bytes, uint64_t& end);
