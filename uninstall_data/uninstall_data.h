// The uninstall data that the installer appends to UlvaneUninstall.exe: records
// from dataOffset on, closed by a 20-byte trailer of five little-endian words
// at the very end of the file. The records may not begin inside the
// executable's PE image (executable_image.h). No system call: the reader takes
// the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct UninstallTrailer {
  uint32_t dataOffset;
  uint32_t fileCount;
  uint32_t reserved;
  uint32_t groupItemCount;
  uint32_t directoryCount;
};

const size_t uninstallTrailerSize = 20;
// A counted string holds at most 519 bytes of text.
const uint32_t longestUninstallText = 519;

// Names in record order, each ending in a zero byte, back to back.
struct UninstallNameList {
  const char* first;  // the first name; null when count is 0
  uint32_t count;
};

inline const char* nextUninstallName(const char* name) {
  while (*name) ++name;
  return name + 1;
}

// The kept names of the records: `fileNames`, the caption of each program-group
// item (`groupItemCaptions`; the file an item opens is not kept) and
// `directoryNames`, all in one block of their own that goes with the object.
class UninstallData {
 public:
  UninstallData() = default;
  UninstallData(const UninstallData&) = delete;
  UninstallData& operator=(const UninstallData&) = delete;
  ~UninstallData() { clear(); }
  void clear();  // frees the names, leaving both lists empty

  UninstallNameList fileNames = {nullptr, 0};
  UninstallNameList groupItemCaptions = {nullptr, 0};
  UninstallNameList directoryNames = {nullptr, 0};

 private:
  friend bool decodeUninstallData(const unsigned char*, size_t, UninstallData&);
  char* storage_ = nullptr;
};

// Decodes a whole file image held in memory: the trailer in its last 20 bytes,
// the records from dataOffset. Damaged (false, with `data` left empty): a file
// shorter than the trailer, dataOffset beyond the trailer, a string longer than
// 519 bytes, a record that reaches into the trailer, counts that the bytes
// before the trailer cannot hold (refused before any name storage is taken),
// and a block that begins inside the PE image the file starts with.
bool decodeUninstallData(const unsigned char* bytes, size_t size, UninstallData& data);

// Reads the file at `executablePath` into memory and decodes it. The file is
// opened for binary reading without denying others reading or writing, which
// the running program's own image needs. False when it cannot be opened or
// read, is 2 GB or larger, or its data is damaged; `data` is then left empty.
bool readUninstallData(const char* executablePath, UninstallData& data);
