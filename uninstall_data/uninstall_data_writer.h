// Writes uninstall data in the layout UlvaneUninstall reads: for installer
// authors and for tests. The description is text, one record a line, fields
// separated by tabs (a tab cannot occur in a Windows file name):
//   file<TAB>NAME[<TAB>FLAG[<TAB>FIRST<TAB>SECOND]]   a file record (defaults 0)
//   group<TAB>CAPTION<TAB>TARGET                       a program-group item
//   dir<TAB>NAME                                       a directory record
// Blank lines and lines starting with '#' are ignored; lines may end in CR LF;
// a UTF-8 byte order mark at the start is skipped (an editor's "UTF-8"). A
// name may be empty; no text may exceed 519 bytes or hold a zero byte. A file
// or directory name is relative to the uninstaller's directory and must stay
// inside it: no colon (a drive, a stream) and no ".." component
// (isSafeRelativeName), since the uninstaller would skip such a name.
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

// What is wrong with a description: the 1-based line, the 1-based field of
// that line (0 when the line as a whole is not a record) and why.
struct DescriptionFault {
  size_t line = 0;
  size_t field = 0;
  const char* reason = "";
};

// Parses the text description. On a bad line gives false, with `description`
// empty and, when `fault` is given, what is wrong.
bool parseUninstallDescription(const std::string& text, UninstallDescription& description, DescriptionFault* fault);

// The records followed by the trailer, for appending to a file of `imageSize`
// bytes (the trailer's dataOffset). False when a text exceeds 519 bytes or
// holds a zero byte, which the reader would not give back unchanged.
bool encodeUninstallData(const UninstallDescription& description, uint32_t imageSize, std::string& block);
