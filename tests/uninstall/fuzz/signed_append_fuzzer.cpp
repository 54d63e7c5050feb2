// Feeds arbitrary executables to the placement of the uninstall data inside an
// Authenticode signature, the append tool's parsing of PE headers, the
// certificate table and the DER of the SignedData. Besides the sanitizers'
// findings, it is a fault when a refusal or an unsigned file gives bytes, or
// when a placement gives a file whose table does not end it with no alignment
// bytes, whose headers changed beyond the table's size and the checksum, whose
// block the reader does not give back, or that a second placement of the
// same block does not give back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "little_endian.h"
#include "pe_checksum.h"
#include "signed_append.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

UninstallDescription description() {
  UninstallDescription d;
  d.files.push_back({1, 2, 3, "bin\\start.cmd"});
  d.groupItems.push_back({"Start Server", "bin\\start.cmd"});
  d.directories.push_back("bin");
  return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const UninstallDescription d = description();
  const std::string executable(reinterpret_cast<const char*>(bytes), size);
  std::string placedFile;
  SignedPlacement where;
  SignedAppend outcome = placeInsideSignature(executable, d, placedFile, &where);
  if (outcome != SignedAppend::placed) {
    check(placedFile.empty());
    return 0;
  }
  // The table where it was, now ending the file, its length a multiple of 8
  // that the WIN_CERTIFICATE and the directory entry both give.
  const uint64_t table = where.tableOffset;
  check(table < size && table + where.tableSize == placedFile.size() && where.tableSize % 8 == 0);
  check(readLittleEndian32(bytesOf(placedFile) + table) == where.tableSize);
  check(where.padding < 8 && where.dataOffset + where.blockSize == placedFile.size());
  // Before the table, at most 8 bytes changed: the checksum and the size.
  size_t changed = 0;
  for (uint64_t i = 0; i < table; ++i) changed += executable[i] != placedFile[i] ? 1 : 0;
  check(changed <= 8);

  UninstallData data;
  check(decodeUninstallData(bytesOf(placedFile), placedFile.size(), data));
  check(data.fileNames.count == 1 && data.groupItemCaptions.count == 1 && data.directoryNames.count == 1);
  check(std::string(data.directoryNames.first) == "bin");

  std::string again;
  check(placeInsideSignature(placedFile, d, again, nullptr) == SignedAppend::placed && again == placedFile);
  return 0;
}
