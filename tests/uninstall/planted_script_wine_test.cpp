// Writing the self-removal script under Wine, with a file planted at a script
// name between the existence test and the creation. That moment cannot be
// hit by a racing process in a test, so the existence test that the writer
// takes plants the file itself, right after it has found the name free.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "removal_script.h"
#include "self_removal.h"
#include "test_support.h"

using namespace ulvane_test;

namespace {

const char planted[] = "@echo planted by someone else\r\n";

// The real existence test, which then plants a file at each name of
// `plantAt` that it found free, and records every name asked about.
struct PlantingTest {
  std::set<std::string> plantAt;
  std::vector<std::string> asked;
};

bool existsThenPlant(const char* path, void* context) {
  PlantingTest& test = *static_cast<PlantingTest*>(context);
  test.asked.push_back(path);
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
  if (test.plantAt.count(path)) writeFile(path, planted);
  return false;
}

std::string scriptName(const std::string& directory, int suffix) {
  return directory + "\\T2" + std::to_string(suffix) + ".bat";
}

class PlantedScript : public ::testing::Test {
 protected:
  void SetUp() override {
    temporary = freshDirectory("Ulvane planted temp");
    ASSERT_FALSE(temporary.empty());
    base = temporary + "\\T2";
  }
  bool write(PlantingTest* test, std::string* script) {
    char path[256];
    std::memset(path, '#', sizeof path);
    bool ok = writeRemovalScript("C:\\Ulvane\\UlvaneUninstall.exe", "C:\\Ulvane\\", base.c_str(), existsThenPlant,
                                 test, path, sizeof path);
    *script = path;
    return ok;
  }
  std::string temporary;
  std::string base;
};

TEST_F(PlantedScript, ANamePlantedAfterTheTestIsLeftAloneAndTheNextSuffixTaken) {
  // T20.bat is there before (the test sees it); T21.bat appears once the test
  // has found it free; T22.bat is free.
  ASSERT_TRUE(writeFile(scriptName(temporary, 0), planted));
  PlantingTest test;
  test.plantAt.insert(scriptName(temporary, 1));
  std::string script;
  ASSERT_TRUE(write(&test, &script));
  EXPECT_EQ(scriptName(temporary, 2), script);
  EXPECT_EQ((std::vector<std::string>{scriptName(temporary, 0), scriptName(temporary, 1), scriptName(temporary, 2)}),
            test.asked);

  // Neither file of someone else was opened for writing: both hold what they held.
  for (int suffix : {0, 1}) {
    std::string text;
    ASSERT_TRUE(readFile(scriptName(temporary, suffix), &text));
    EXPECT_EQ(planted, text) << suffix;
  }
  // The script itself: the formatted text, every line ending in CR LF.
  char expected[4096], lines[8192], system[MAX_PATH], ping[MAX_PATH + 16];
  ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
  ASSERT_TRUE(systemProgramPath(system, "ping.exe", ping, sizeof ping));
  ASSERT_TRUE(formatRemovalScript("C:\\Ulvane\\UlvaneUninstall.exe", "C:\\Ulvane\\", script.c_str(), ping,
                                  defaultRemovalScriptWait, expected, sizeof expected));
  ASSERT_TRUE(withCrLfLineEnds(expected, lines, sizeof lines));
  std::string text;
  ASSERT_TRUE(readFile(script, &text));
  EXPECT_EQ(lines, text);
  EXPECT_NE(std::string::npos, text.find(":loop\r\ndel \"C:\\Ulvane\\UlvaneUninstall.exe\""));
}

TEST_F(PlantedScript, WhenEveryNameIsPlantedAtItsCreationNoScriptIsWritten) {
  PlantingTest test;
  for (int suffix = 0; suffix < 99; ++suffix) test.plantAt.insert(scriptName(temporary, suffix));
  std::string script;
  EXPECT_FALSE(write(&test, &script));
  EXPECT_EQ("", script);
  // The 99 names, each tried once, and no 100th.
  ASSERT_EQ(99u, test.asked.size());
  EXPECT_EQ(scriptName(temporary, 98), test.asked.back());
  EXPECT_FALSE(pathExists(scriptName(temporary, 99)));
  for (int suffix = 0; suffix < 99; ++suffix) {
    std::string text;
    ASSERT_TRUE(readFile(scriptName(temporary, suffix), &text)) << suffix;
    ASSERT_EQ(planted, text) << suffix;
  }
}

TEST_F(PlantedScript, AScriptThatCannotBeCreatedLeavesNothing) {
  // A temporary directory that is gone: no candidate can be created.
  base = temporary + "\\gone\\T2";
  PlantingTest test;
  std::string script;
  EXPECT_FALSE(write(&test, &script));
  EXPECT_EQ("", script);
  EXPECT_EQ(99u, test.asked.size());
  EXPECT_FALSE(pathExists(temporary + "\\gone"));
}

TEST_F(PlantedScript, ARelativeNameGivesTheScriptItsFullPath) {
  // The base name "T" (a temporary directory too long for a number) lies in
  // the current directory; the script names itself by its full path.
  char previous[MAX_PATH];
  ASSERT_NE(0u, GetCurrentDirectoryA(sizeof previous, previous));
  ASSERT_TRUE(SetCurrentDirectoryA(temporary.c_str()));
  base = "T";
  PlantingTest test;
  test.plantAt.insert("T0.bat");
  std::string script;
  bool ok = write(&test, &script);
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(temporary + "\\T1.bat", script);
  std::string text;
  ASSERT_TRUE(readFile(temporary + "\\T0.bat", &text));
  EXPECT_EQ(planted, text);
  ASSERT_TRUE(readFile(script, &text));
  EXPECT_NE(std::string::npos, text.find("del \"" + script + "\"\r\n"));
}

}  // namespace
