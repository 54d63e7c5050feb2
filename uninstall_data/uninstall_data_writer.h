// Writes uninstall data in the layout UlvaneUninstall reads: for installer
// authors and for tests. The description is text, one record a line, fields
// separated by tabs (a tab cannot occur in a Windows file name):
//   file<TAB>NAME[<TAB>FLAG[<TAB>FIRST<TAB>SECOND]]   a file record (defaults 0)
//   group<TAB>CAPTION<TAB>TARGET                       a program-group item
//   dir<TAB>NAME                                       a directory record
// Blank lines and lines starting with '#' are ignored; lines may end in CR LF.
// A name may be empty; no text may exceed 519 bytes or hold a zero byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UninstallFileRecord {
  uint32_t firstValue = 0;
  uint32_t secondValue = 0;
  uint8_t flag = 0;
  std::string name;
};

struct UninstallGroupItem {
  std::string caption;
  std::string target;
};

struct UninstallDescription {
  std::vector<UninstallFileRecord> files;
  std::vector<UninstallGroupItem> groupItems;
  std::vector<std::string> directories;
};

// Parses the text description; on a bad line gives false and its 1-based number.
bool parseUninstallDescription(const std::string& text, UninstallDescription& description, size_t* badLine);

// The records followed by the trailer, for appending to a file of `imageSize`
// bytes (the trailer's dataOffset). False when a text exceeds 519 bytes or
// holds a zero byte, which the reader would not give back unchanged.
bool encodeUninstallData(const UninstallDescription& description, uint32_t imageSize, std::string& block);
