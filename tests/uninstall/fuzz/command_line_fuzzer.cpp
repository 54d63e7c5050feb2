// Feeds arbitrary command lines to the uninstaller's switches: the log's name
// stays within its buffer, is given only when it is not empty and fits, holds
// no quote (quotes are removed) and no blank outside quotes; the silent switch
// is found whatever else the line holds.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"

namespace {
void check(bool condition) {
  if (!condition) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string line(reinterpret_cast<const char*>(bytes), size);
  line = line.c_str();
  const size_t room = 1 + (size ? bytes[0] % 300 : 0);
  std::string path(room + 1, '#');
  LogSwitch found = findLogSwitch(line.c_str(), &path[0], room);
  check(path[room] == '#');
  size_t length = strnlen(path.c_str(), room);
  check(length < room);
  if (found == LogSwitch::given) {
    check(length > 0 && path.find('"') >= length);
    check(line.find('/') != std::string::npos || line.find('-') != std::string::npos);
  } else {
    check(length == 0);
  }
  asksForSilentRun(line.c_str());
  // A silent switch added as its own argument is always seen.
  check(asksForSilentRun((line + (line.empty() ? "" : " ") + "/S").c_str()) ||
        std::count(line.begin(), line.end(), '"') % 2 == 1);
  return 0;
}
