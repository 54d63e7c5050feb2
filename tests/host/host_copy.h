// A copy of a host program in a directory of the test's, with its settings
// file and the stand-in server manager as its Java executable.
#pragma once

#include "test_support.h"

#include <string>

namespace host_test {

// Where a copy goes when not into a fresh directory of its own.
struct HostPlacement {
  std::string hostDirectory;
  std::string standInDirectory;
};

class HostCopy {
 public:
  // Copies the built program `builtName` into a fresh directory named from
  // `stem` (blanks allowed), under the name `exeName`.
  explicit HostCopy(const std::string& stem, const char* exeName = "UlvaneWinservice.exe",
                    const char* builtName = "UlvaneWinservice.exe");

  // Copies the program into an existing directory (on a drive of the test's),
  // and the stand-in into another.
  explicit HostCopy(const HostPlacement& at, const char* exeName = "UlvaneWinservice.exe");

  const std::string dir;
  const std::string exe;
  const std::string ini;  // the settings file the program reads
  ulvane_test::StandIn standIn;

  bool writeSettings(const std::string& text) const;
  // Settings that start the stand-in: its directory as "javapath", itself as
  // "javaexe", a class path; `extra` lines follow.
  bool writeStandInSettings(const std::string& extra = "") const;
  std::string standInDirectory() const { return dir + "\\"; }

  // Runs the program with these arguments (empty: none), as a console user would.
  ulvane_test::ProcessResult run(const std::string& arguments, DWORD timeoutMs = 30000) const;
  // The same with `input` on its standard input (a password, for one).
  ulvane_test::ProcessResult runWithInput(const std::string& arguments, const std::string& input) const;
};

extern const char* const sampleClassPath;

// A message as the program's text-mode standard streams write it: every
// line feed preceded by a carriage return.
std::string asWritten(const std::string& text);

}  // namespace host_test
