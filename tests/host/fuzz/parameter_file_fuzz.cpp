// Any bytes as a server definition's parameter file, read in 512-byte pieces
// as the host reads it, each split into key and value and applied to the
// administrative fields: never a write past a field, every text field stays
// terminated, a refused value leaves its field exactly as it was, and the port
// reads as the C library reads a decimal.
#include "admin_parameters.h"
#include "ascii_text.h"
#include "settings.h"
#include "text_mode_pieces.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
  if (!condition) abort();
}

// What atoi gives where the value fits, held at the limits of int beyond.
long long cLibraryDecimal(const char* text) {
  long long n = strtoll(text, nullptr, 10);
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int adminPort = -1;
  char* adminPassword = new char[260]();
  char* hostName = new char[260]();
  strcpy(hostName, "localhost");
  AdminParameterFields fields = {&adminPort, {adminPassword, 260}, {hostName, 260}};

  TextModeBytes bytes = {data, size, 0};
  char* line = new char[512];
  while (readTextModePiece(line, 512, &bytes)) {
    check(memchr(line, '\0', 512) != nullptr);
    char* key = nullptr;
    char* value = nullptr;
    if (!splitKeyValueLine(line, &key, &value)) continue;
    std::string passwordBefore = adminPassword, hostBefore = hostName;
    ParameterOutcome outcome = applyAdminParameter(key, value, fields);
    if (outcome == ParameterOutcome::ValueTooLong) {
      check(strlen(value) >= 260);
      check(passwordBefore == adminPassword && hostBefore == hostName);
    }
    if (equalsIgnoringAsciiCase(key, "admin.port")) check(adminPort == cLibraryDecimal(value));
    check(memchr(adminPassword, '\0', 260) && memchr(hostName, '\0', 260));
  }
  delete[] line;
  delete[] adminPassword;
  delete[] hostName;
  return 0;
}
