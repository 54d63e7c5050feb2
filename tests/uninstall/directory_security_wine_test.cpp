// The directories on the way to what goes at the next restart get a
// protected DACL of SYSTEM and Administrators, owner Administrators, while
// they are held and before anything is scheduled. Wine keeps no DACL set this
// way, so the descriptors are read through the recording form of the
// directory security calls; the removal, the holds and the scheduling are
// Wine's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "listed_removal.h"
#include "name_list.h"
#include "recording_directory_security_calls.h"
#include "test_support.h"
#include "windows_removal.h"

using namespace directory_security_test;
using namespace flow_test;
using namespace ulvane_test;

namespace {

const char fullControl[] = "0 0 0x1f01ff ";

// A running program, whose file can be renamed but not deleted.
struct RunningProgram {
  PROCESS_INFORMATION process = {};
  bool start(const std::string& directory) {
    if (!copyFileTo(builtFile("stand_in_server.exe"), directory + "\\server.exe") ||
        !writeFile(directory + "\\stand_in.behaviour", "stdin=ignore\nlifetime-ms=120000\n"))
      return false;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + directory + "\\server.exe\"";
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                          &process) != FALSE;
  }
  ~RunningProgram() {
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

}  // namespace

TEST(DirectorySecurity, EveryDirectoryOnTheWayToWhatIsScheduledIsProtectedWhileHeldAndBeforeIt) {
  std::string directory = freshDirectory("Ulvane protect");
  const std::string deep = directory + "\\bin\\deep";
  ASSERT_TRUE(makeDirectories(deep));
  ASSERT_TRUE(makeDirectories(directory + "\\docs"));
  ASSERT_TRUE(writeFile(directory + "\\bin\\readme.txt", "x"));
  ASSERT_TRUE(writeFile(directory + "\\docs\\a.txt", "x"));
  RunningProgram program;
  ASSERT_TRUE(program.start(deep));
  recorded.clear();

  Names files({"docs\\a.txt", "bin\\readme.txt", "bin\\deep\\server.exe", "bin\\deep\\stand_in.behaviour"});
  Names directories({"docs", "bin\\deep", "bin"});
  ListedRemovalTally tally;
  EXPECT_EQ(0u, removeListedNames((directory + "\\").c_str(), files.list(), directories.list(), windowsRemoval, &tally));
  EXPECT_EQ(3u, tally.scheduled);  // the program, then its two directories

  // The install directory down to the program's directory, each once, in
  // that order, before the first name was scheduled; docs, which holds
  // nothing scheduled, not at all.
  std::vector<std::string> paths;
  for (const SecuritySet& s : recorded) paths.push_back(s.path);
  EXPECT_EQ((std::vector<std::string>{directory, directory + "\\bin", deep}), paths);
  for (const SecuritySet& s : recorded) {
    SCOPED_TRACE(s.path);
    EXPECT_EQ(static_cast<unsigned long>(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION), s.which);
    EXPECT_EQ("S-1-5-32-544", s.owner);
    EXPECT_TRUE(s.daclProtected);
    EXPECT_EQ((std::vector<std::string>{fullControl + std::string("S-1-5-18"), fullControl + std::string("S-1-5-32-544")}),
              s.entries);
    EXPECT_FALSE(s.couldBeRenamed) << "not held while it was protected";
    EXPECT_EQ(0u, s.pendingBefore);
    EXPECT_TRUE(s.set);
  }
  EXPECT_FALSE(pathExists(directory + "\\docs"));
}

TEST(DirectorySecurity, NothingIsProtectedWhenNothingIsScheduled) {
  std::string directory = freshDirectory("Ulvane protect");
  ASSERT_TRUE(makeDirectories(directory + "\\bin"));
  ASSERT_TRUE(writeFile(directory + "\\bin\\readme.txt", "x"));
  recorded.clear();
  Names files({"bin\\readme.txt"});
  Names directories({"bin"});
  ListedRemovalTally tally;
  EXPECT_EQ(0u, removeListedNames((directory + "\\").c_str(), files.list(), directories.list(), windowsRemoval, &tally));
  EXPECT_EQ(0u, tally.scheduled);
  EXPECT_TRUE(recorded.empty());
  EXPECT_FALSE(pathExists(directory + "\\bin"));
}
