// Feeds arbitrary executable images to the uninstall data decoder, the one
// UlvaneUninstall decodes its own file with, and to the search for the end of
// their PE image. Besides the sanitizers' findings, a decoded name longer than
// 519 bytes, a list left behind by a refused block, or a block accepted
// although it begins inside a PE image or behind damaged PE headers, is a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "little_endian.h"
#include "uninstall_data.h"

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

// A good block of one file record "stale" and one directory record.
std::vector<uint8_t> staleBlock() {
  std::vector<uint8_t> b = {'M', 'Z', 0, 0};
  auto word = [&b](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(v >> shift));
  };
  for (uint32_t v : {0u, 0u}) word(v);  // the file record's two values
  b.push_back(0);                       // its flag
  word(5);
  for (char c : std::string("stale")) b.push_back(static_cast<uint8_t>(c));
  word(0);  // an empty directory name
  for (uint32_t v : {4u, 1u, 0u, 0u, 1u}) word(v);  // the trailer
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::vector<uint8_t> stale = staleBlock();
  UninstallData data;
  check(decodeUninstallData(stale.data(), stale.size(), data) && data.fileNames.count == 1);
  if (decodeUninstallData(bytes, size, data)) {
    check(size >= 20);
    size_t files = checkNames(data.fileNames);
    size_t directories = checkNames(data.directoryNames);
    // Each file record takes at least 13 bytes and each directory record 4.
    check(files * 13 + directories * 4 <= size - 20);
    // The image lies before the trailer; the records begin after it.
    uint64_t imageEnd = 0;
    ImageEnd kind = findImageEnd(bytes, size - 20, imageEnd);
    check(kind != ImageEnd::damaged);
    if (kind == ImageEnd::found) check(imageEnd <= readLittleEndian32(bytes + size - 20));
  } else {
    check(data.fileNames.count == 0 && !data.fileNames.first && data.directoryNames.count == 0 &&
          !data.directoryNames.first);
  }
  return 0;
}
