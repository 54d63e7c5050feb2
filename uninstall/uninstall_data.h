// The uninstall data that the installer appends to UlvaneUninstall.exe: records
// from dataOffset on, closed by a 20-byte trailer of five little-endian words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct UninstallTrailer {
  uint32_t dataOffset;
  uint32_t fileCount;
  uint32_t reserved;
  uint32_t groupItemCount;
  uint32_t directoryCount;
};

struct UninstallData {
  std::vector<std::string> fileNames;
  std::vector<std::string> directoryNames;
};

// Decodes a whole file image held in memory. False on damaged data; `data` is
// then left empty.
bool decodeUninstallData(const unsigned char* bytes, size_t size, UninstallData& data);

// Reads the data appended to the executable at `executablePath` (opened for
// binary reading, sharing read and write). False when the file cannot be opened
// or its data is damaged; `data` is then left empty. Counts that the bytes
// before the trailer cannot hold are refused before anything is read.
bool readUninstallData(const char* executablePath, UninstallData& data);
