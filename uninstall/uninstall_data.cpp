// Reader of the uninstall data appended to UlvaneUninstall.exe. The same
// decoder walks a file on disk and an image in memory: both are byte sources
// that refuse any read reaching into the trailer.
#include "uninstall_data.h"

#include "executable_image.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const size_t kTrailerSize = 20;
// At most 519 bytes of text and the zero byte stored after them.
const size_t kStringBufferSize = 520;
// The smallest record of each kind: a file record with an empty name (two
// words, the flag, the length), a group item of two empty strings, a
// directory of an empty string.
const uint64_t kMinFileRecord = 13;
const uint64_t kMinGroupItem = 8;
const uint64_t kMinDirectory = 4;

uint32_t littleEndianWord(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

UninstallTrailer trailerFrom(const unsigned char* p) {
  UninstallTrailer t;
  t.dataOffset = littleEndianWord(p);
  t.fileCount = littleEndianWord(p + 4);
  t.reserved = littleEndianWord(p + 8);
  t.groupItemCount = littleEndianWord(p + 12);
  t.directoryCount = littleEndianWord(p + 16);
  return t;
}

// The records lie in [dataOffset, S - 20); a read that would go past the end of
// that span fails, and so does one the medium cannot satisfy.
class RecordSource {
 public:
  RecordSource(uint64_t start, uint64_t end) : position_(start), end_(end) {}
  virtual ~RecordSource() = default;

  bool read(void* into, size_t count) {
    if (count > end_ - position_) return false;
    if (count && !fetch(into, count)) return false;
    position_ += count;
    return true;
  }

 protected:
  virtual bool fetch(void* into, size_t count) = 0;

 private:
  uint64_t position_;
  uint64_t end_;
};

class MemorySource : public RecordSource {
 public:
  MemorySource(const unsigned char* bytes, uint64_t start, uint64_t end)
      : RecordSource(start, end), next_(bytes + start) {}

 private:
  bool fetch(void* into, size_t count) override {
    memcpy(into, next_, count);
    next_ += count;
    return true;
  }
  const unsigned char* next_;
};

class FileSource : public RecordSource {
 public:
  FileSource(FILE* file, uint64_t start, uint64_t end) : RecordSource(start, end), file_(file) {}

 private:
  bool fetch(void* into, size_t count) override { return fread(into, 1, count, file_) == count; }
  FILE* file_;
};

// The file's bytes before the trailer, for its executable headers.
class FileImageBytes : public ImageBytes {
 public:
  FileImageBytes(FILE* file, uint64_t length) : file_(file), length_(length) {}
  bool readAt(uint64_t offset, void* into, size_t count) override {
    if (offset > length_ || count > length_ - offset) return false;
    // offset < length, which came from ftell, so it fits a long.
    return fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && fread(into, 1, count, file_) == count;
  }

 private:
  FILE* file_;
  uint64_t length_;
};

bool readWord(RecordSource& source, uint32_t& value) {
  unsigned char bytes[4];
  if (!source.read(bytes, sizeof bytes)) return false;
  value = littleEndianWord(bytes);
  return true;
}

// One counted string into the shared buffer; the text ends at its first zero
// byte, the rest of the counted bytes is skipped.
bool readCountedString(RecordSource& source, char (&buffer)[kStringBufferSize], std::string* text) {
  uint32_t length = 0;
  if (!readWord(source, length)) return false;
  if (length > kStringBufferSize - 1) return false;
  if (!source.read(buffer, length)) return false;
  buffer[length] = '\0';
  if (text) text->assign(buffer);
  return true;
}

// Counts that the bytes before the trailer could not hold are refused before
// anything is read or stored.
bool countsFit(const UninstallTrailer& t, uint64_t available) {
  uint64_t least = t.fileCount * kMinFileRecord + t.groupItemCount * kMinGroupItem + t.directoryCount * kMinDirectory;
  return least <= available;
}

bool decodeRecords(RecordSource& source, const UninstallTrailer& t, UninstallData& data) {
  char buffer[kStringBufferSize];
  for (uint32_t i = 0; i < t.fileCount; ++i) {
    unsigned char dropped[9];  // first value, second value, flag
    std::string name;
    if (!source.read(dropped, sizeof dropped) || !readCountedString(source, buffer, &name)) return false;
    data.fileNames.push_back(name);
  }
  for (uint32_t i = 0; i < t.groupItemCount; ++i) {
    if (!readCountedString(source, buffer, nullptr) || !readCountedString(source, buffer, nullptr)) return false;
  }
  for (uint32_t i = 0; i < t.directoryCount; ++i) {
    std::string name;
    if (!readCountedString(source, buffer, &name)) return false;
    data.directoryNames.push_back(name);
  }
  return true;
}

// The records begin at or after the end of the executable image: in the
// shipped file dataOffset is exactly that end. A stripped executable to which
// nothing was appended ends in the zero padding of its last section, which
// reads as a trailer of an empty block at offset 0; this is what refuses it.
// `image` holds the bytes before the trailer, all of which the image may
// claim; a file that is no PE image is read on its trailer alone.
bool blockFits(const UninstallTrailer& t, uint64_t recordsEnd, ImageBytes& image) {
  if (t.dataOffset > recordsEnd || !countsFit(t, recordsEnd - t.dataOffset)) return false;
  uint64_t imageEnd = 0;
  switch (findImageEnd(image, imageEnd)) {
    case ImageEnd::notAnImage:
      return true;
    case ImageEnd::found:
      return imageEnd <= t.dataOffset;
    case ImageEnd::damaged:
      break;
  }
  return false;
}

// Decodes into a fresh result so that a damaged block leaves `data` empty; no
// exception (out of memory while storing names) leaves the reader.
bool decodeBlock(RecordSource& source, const UninstallTrailer& t, UninstallData& data) {
  try {
    UninstallData decoded;
    if (!decodeRecords(source, t, decoded)) return false;
    data = std::move(decoded);
    return true;
  } catch (...) {
    data = UninstallData();
    return false;
  }
}

}  // namespace

bool decodeUninstallData(const unsigned char* bytes, size_t size, UninstallData& data) {
  data = UninstallData();
  if (!bytes || size < kTrailerSize) return false;
  uint64_t recordsEnd = size - kTrailerSize;
  UninstallTrailer t = trailerFrom(bytes + recordsEnd);
  MemoryImageBytes image(bytes, recordsEnd);
  if (!blockFits(t, recordsEnd, image)) return false;
  MemorySource source(bytes, t.dataOffset, recordsEnd);
  return decodeBlock(source, t, data);
}

bool readUninstallData(const char* executablePath, UninstallData& data) {
  data = UninstallData();
  if (!executablePath) return false;
  // msvcrt's fopen shares read and write with other openers, which the
  // running program's own image needs. A file of 2 GB or more is refused
  // (ftell fails), far beyond any uninstaller.
  FILE* file = fopen(executablePath, "rb");
  if (!file) return false;
  bool ok = false;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  unsigned char trailer[kTrailerSize];
  if (size >= static_cast<long>(kTrailerSize) && fseek(file, size - static_cast<long>(kTrailerSize), SEEK_SET) == 0 &&
      fread(trailer, 1, kTrailerSize, file) == kTrailerSize) {
    uint64_t recordsEnd = static_cast<uint64_t>(size) - kTrailerSize;
    UninstallTrailer t = trailerFrom(trailer);
    FileImageBytes image(file, recordsEnd);
    // dataOffset <= recordsEnd < size, so it fits a long.
    if (blockFits(t, recordsEnd, image) && fseek(file, static_cast<long>(t.dataOffset), SEEK_SET) == 0) {
      FileSource source(file, t.dataOffset, recordsEnd);
      ok = decodeBlock(source, t, data);
    }
  }
  fclose(file);
  return ok;
}
