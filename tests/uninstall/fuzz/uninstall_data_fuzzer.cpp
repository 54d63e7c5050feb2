// Feeds arbitrary executable images to the uninstall data decoder. Besides the
// sanitizers' findings, a decoded name longer than 519 bytes or holding a zero
// byte, or a list left behind by a refused block, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "uninstall_data.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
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
  } else {
    check(data.fileNames.empty() && data.directoryNames.empty());
  }
  return 0;
}
