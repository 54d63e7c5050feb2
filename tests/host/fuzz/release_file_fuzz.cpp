// Any bytes as a Java runtime's release file, and as the first bytes of its
// java.exe: never a read past the bytes, never a write past the version's
// room, and a version read is terminated and reads as numbers or is refused.
#include "java_runtime_choice.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Their own allocations, so that ASan sees a read or write past either.
  std::vector<char> text(data, data + size);
  const size_t room = 64;
  char* version = new char[room];
  memset(version, 'u', room);
  if (releaseJavaVersion(text.data(), text.size(), version, room)) {
    size_t length = strnlen(version, room);
    check(length > 0 && length < room);
    JavaVersion parsed = {};
    if (parseJavaVersion(version, &parsed)) {
      check(parsed.count >= 1 && parsed.count <= JavaVersion::maxParts);
      check(compareJavaVersions(parsed, parsed) == 0);
    }
  } else {
    for (size_t i = 0; i < room; ++i) check(version[i] == 'u');
  }
  delete[] version;

  std::vector<unsigned char> bytes(data, data + size);
  uint16_t machine = 0;
  peMachineType(bytes.data(), bytes.size(), &machine);

  // The text as a javapath value: a major is within its bounds.
  std::vector<char> value(data, data + size);
  value.push_back('\0');
  uint32_t major = 0;
  if (javaPathForm(value.data(), &major) == JavaPathForm::Automatic) check(major >= 1 && major <= highestJavaMajor);
  return 0;
}
