// Feeds arbitrary executable images to the uninstall data decoder and to the
// search for the end of their PE image. Besides the sanitizers' findings, a
// decoded name longer than 519 bytes or holding a zero byte, a list left
// behind by a refused block, or a block accepted although it begins inside a
// PE image or behind damaged PE headers, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "executable_image.h"
#include "uninstall_data.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
}

uint32_t dataOffsetOf(const uint8_t* trailer) {
  return trailer[0] | trailer[1] << 8 | trailer[2] << 16 | static_cast<uint32_t>(trailer[3]) << 24;
}

void checkNames(const std::vector<std::string>& names) {
  for (const std::string& n : names) check(n.size() <= 519 && n.find('\0') == std::string::npos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  UninstallData data;
  data.fileNames.push_back("stale");
  if (decodeUninstallData(bytes, size, data)) {
    check(size >= 20);
    checkNames(data.fileNames);
    checkNames(data.directoryNames);
    // Each file record takes at least 13 bytes and each directory record 4.
    check(data.fileNames.size() * 13 + data.directoryNames.size() * 4 <= size - 20);
    // The image lies before the trailer; the records begin after it.
    MemoryImageBytes image(bytes, size - 20);
    uint64_t imageEnd = 0;
    ImageEnd kind = findImageEnd(image, imageEnd);
    check(kind != ImageEnd::damaged);
    if (kind == ImageEnd::found) check(imageEnd <= dataOffsetOf(bytes + size - 20));
  } else {
    check(data.fileNames.empty() && data.directoryNames.empty());
  }
  return 0;
}
