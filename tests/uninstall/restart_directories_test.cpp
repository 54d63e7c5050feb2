// The directories scheduled at restart after the files in them: each once,
// the innermost first, and which of them lie around a given directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart_directories.h"

namespace {

// Checks a list of directories that must be removed from the inside out, as a directory can go
// only once it is empty. Paths are added, sorted by depth and read back through this helper in
// list order; holdsAny is asked separately and needs no sort.
std::vector<std::string> inOrder(const RestartDirectories& directories) {
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < directories.count(); ++i) paths.push_back(directories.at(i));
  return paths;
}

}  // namespace

// Seven adds leave five entries: "LIB" equals "lib" without regard to case, and "deep" comes
// twice. A duplicate still returns true, and the first spelling stays. The slash in "bin/x" counts
// as a separator.
TEST(RestartDirectories, EachGoesOnceAndEveryOneAfterThoseInsideIt) {
  RestartDirectories directories;
  for (const char* d : {"C:\\U\\lib", "C:\\U\\lib\\ext\\deep", "C:\\U\\LIB", "C:\\U\\bin", "C:\\U\\lib\\ext",
                        "C:\\U\\bin/x", "C:\\U\\lib\\ext\\deep"})
    ASSERT_TRUE(directories.add(d)) << d;
  EXPECT_EQ(5u, directories.count());
  directories.sortDeepestFirst();
  // Deeper first; of the same depth, in the order added.
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\lib\\ext\\deep", "C:\\U\\lib\\ext", "C:\\U\\bin/x", "C:\\U\\lib",
                                      "C:\\U\\bin"}),
            inOrder(directories));
}

// A directory holds an entry when it is that entry or lies above it, compared by whole components:
// "C:\U\li" is only the start of a name.
TEST(RestartDirectories, TellWhichDirectoryHoldsOne) {
  RestartDirectories directories;
  ASSERT_TRUE(directories.add("C:\\U\\lib\\ext"));
  struct Case {
    const char* directory;
    bool holds;
  } cases[] = {
      {"C:\\U\\lib\\ext", true}, {"c:\\u\\LIB", true}, {"C:\\U", true},           {"C:\\U\\lib\\ext\\in", false},
      {"C:\\U\\li", false},      {"C:\\U\\lib\\e", false}, {"C:\\U\\other", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.holds, directories.holdsAny(c.directory)) << c.directory;
  const std::string tooLong(300, 'd');
  EXPECT_FALSE(directories.add(tooLong.c_str()));
  EXPECT_EQ(1u, directories.count());
}

// All have the same depth, so the sort must be stable: by text, d10 would come before d2.
TEST(RestartDirectories, ManyGrowTheirRoomAndKeepTheirOrder) {
  RestartDirectories directories;
  std::vector<std::string> added;
  for (int i = 0; i < 100; ++i) {
    added.push_back("C:\\U\\d" + std::to_string(i));
    ASSERT_TRUE(directories.add(added.back().c_str()));
  }
  directories.sortDeepestFirst();
  EXPECT_EQ(added, inOrder(directories));
}
