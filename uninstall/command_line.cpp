// The arguments of WinMain's command line, after the program's own name.
#include "command_line.h"

#include "ascii_text.h"

namespace {

// The next argument at `*p`, blanks before it skipped: quotes open and close
// runs in which blanks do not end it, and are dropped. At most `size` - 1 of
// its characters go into `text`, which is always terminated; `length` is its
// whole length. False when no argument is left.
bool nextArgument(const char** p, char* text, size_t size, size_t* length) {
  const char* at = *p;
  while (isBlank(*at)) ++at;
  if (*at == '\0') return false;
  size_t n = 0;
  bool quoted = false;
  for (; *at && (quoted || !isBlank(*at)); ++at) {
    if (*at == '"') {
      quoted = !quoted;
      continue;
    }
    if (n + 1 < size) text[n] = *at;
    ++n;
  }
  text[n + 1 < size ? n : size - 1] = '\0';
  *length = n;
  *p = at;
  return true;
}

const char logPrefix[] = "/LOG=";
const size_t logPrefixLength = sizeof logPrefix - 1;

}  // namespace

bool asksForSilentRun(const char* arguments) {
  if (!arguments) return false;
  char text[3];
  size_t length = 0;
  for (const char* p = arguments; nextArgument(&p, text, sizeof text, &length);)
    if (length == 2 && (text[0] == '/' || text[0] == '-') && (text[1] == 'S' || text[1] == 's')) return true;
  return false;
}

LogSwitch findLogSwitch(const char* arguments, char* path, size_t size) {
  if (size == 0) return LogSwitch::unusable;
  path[0] = '\0';
  if (!arguments) return LogSwitch::absent;
  // The switch, the longest name that fits, and one character more to tell
  // a name that does not.
  char text[logPrefixLength + 1024];
  size_t length = 0;
  for (const char* p = arguments; nextArgument(&p, text, sizeof text, &length);) {
    if (length < logPrefixLength || (text[0] != '/' && text[0] != '-') ||
        !equalsIgnoringAsciiCase(text + 1, logPrefix + 1, logPrefixLength - 1))
      continue;
    size_t nameLength = length - logPrefixLength;
    if (nameLength == 0 || nameLength >= size || length >= sizeof text) return LogSwitch::unusable;
    for (size_t i = 0; i <= nameLength; ++i) path[i] = text[logPrefixLength + i];
    return LogSwitch::given;
  }
  return LogSwitch::absent;
}
