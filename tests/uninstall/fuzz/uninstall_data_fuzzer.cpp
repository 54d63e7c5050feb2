// Feeds arbitrary executable images to the uninstall data decoder, the one
// UlvaneUninstall decodes its own file with, and to the search for the end of
// their PE image. Besides the sanitizers' findings, a decoded name longer than
// 519 bytes, a list left behind by a refused block, or a block accepted
// although it begins inside a PE image or behind damaged PE headers, is a
// fault. A block may also end just before a certificate table that ends the
// file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "executable_image.h"
#include "little_endian.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
}

// Gives the number of names, each of at most 519 bytes (a zero byte ends
// each, so none holds one).
size_t checkNames(const UninstallNameList& list) {
  check((list.count == 0) == (list.first == nullptr));
  const char* name = list.first;
  for (uint32_t i = 0; i < list.count; ++i, name = nextUninstallName(name)) check(strlen(name) <= 519);
  return list.count;
}

// A good block of one file record "stale" and one directory record, behind a
// four-byte image.
std::vector<uint8_t> staleBlock() {
  UninstallDescription description;
  description.files.push_back({0, 0, 0, "stale"});
  description.directories.push_back("");
  std::string block = "MZ";
  block.append(2, '\0');
  std::string records;
  check(encodeUninstallData(description, static_cast<uint32_t>(block.size()), records));
  block += records;
  return std::vector<uint8_t>(block.begin(), block.end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::vector<uint8_t> stale = staleBlock();
  UninstallData data;
  check(decodeUninstallData(stale.data(), stale.size(), data) && data.fileNames.count == 1);
  if (decodeUninstallData(bytes, size, data)) {
    check(size >= 20);
    size_t files = checkNames(data.fileNames);
    size_t captions = checkNames(data.groupItemCaptions);
    size_t directories = checkNames(data.directoryNames);
    // Each file record takes at least 13 bytes, each group item 8 and each
    // directory record 4.
    check(files * 13 + captions * 8 + directories * 4 <= size - 20);
    // The image lies before the trailer; the records begin after it. In a
    // signed file (a certificate table after the whole image ends it) the
    // trailer ends the file or ends at most 7 bytes before the table.
    uint64_t imageEnd = 0, table = 0, tableSize = 0;
    if (findCertificateTable(bytes, size, table, tableSize) && table <= size && size - table == tableSize &&
        findImageEnd(bytes, size, imageEnd) == ImageEnd::found && imageEnd <= table) {
      bool afterImage = imageEnd <= readLittleEndian32(bytes + size - 20);
      for (uint64_t zeros = 0; zeros < 8 && zeros + 20 <= table; ++zeros)
        afterImage = afterImage || imageEnd <= readLittleEndian32(bytes + table - zeros - 20);
      check(afterImage);
    } else {
      ImageEnd kind = findImageEnd(bytes, size - 20, imageEnd);
      check(kind != ImageEnd::damaged);
      if (kind == ImageEnd::found) check(imageEnd <= readLittleEndian32(bytes + size - 20));
    }
  } else {
    check(data.fileNames.count == 0 && !data.fileNames.first && data.groupItemCaptions.count == 0 &&
          !data.groupItemCaptions.first && data.directoryNames.count == 0 && !data.directoryNames.first);
  }
  return 0;
}
