// The arguments of WinMain's command line, after the program's own name.
#include "command_line.h"

#include "ascii_text.h"

bool asksForSilentRun(const char* arguments) {
  if (!arguments) return false;
  const char* p = arguments;
  for (;;) {
    while (isBlank(*p)) ++p;
    if (*p == '\0') return false;
    // One argument: quotes open and close runs in which blanks do not end it.
    char text[3];
    int length = 0;
    bool quoted = false;
    for (; *p && (quoted || !isBlank(*p)); ++p) {
      if (*p == '"') {
        quoted = !quoted;
        continue;
      }
      if (length < 3) text[length] = *p;
      ++length;
    }
    if (length == 2 && (text[0] == '/' || text[0] == '-') && (text[1] == 'S' || text[1] == 's')) return true;
  }
}
