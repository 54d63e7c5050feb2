/*
 * Maps the command line to one run by a table lookup on the first argument alone, with no state.
 */
#include "host_arguments.h"

#include "ascii_text.h"

namespace {

// An empty argument stops at the first test, so argument + 1 stays within the text; "--install"
// compares "-install" and matches nothing.
bool matches(const char* argument, const char* word) {
  return (argument[0] == '-' || argument[0] == '/') && equalsIgnoringAsciiCase(argument + 1, word);
}

}  // namespace

HostRun chooseHostRun(int argc, const char* const* argv) {
  if (argc <= 1) return HostRun::Service;
  struct Row {
    const char* word;
    HostRun run;
  };
  static const Row rows[] = {{"install", HostRun::Install},
                             {"uninstall", HostRun::Uninstall},
                             {"update", HostRun::Update},
                             {"interactive", HostRun::Interactive},
                             {"interactiveShutdown", HostRun::ShutdownTest}};
  for (const Row& row : rows)
    if (matches(argv[1], row.word)) return row.run;
  return HostRun::InvalidArgument;
}
