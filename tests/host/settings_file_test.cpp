#include "settings.h"
#include "text_mode_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Fields {
  char javaDirectory[256] = {};
  char javaExecutable[256] = {};
  char homeDirectory[256] = "C:\\";
  char classPath[4096] = {};
  const char* rejected = nullptr;
  SettingsFileOutcome read(const std::string& file) {
    TextModeBytes bytes = {reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
    SettingsFields view = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath}};
    return applySettingsFile(readTextModePiece, &bytes, view, &rejected);
  }
};

const std::string required = "javapath: C:\\jdk\nclasspath: C:\\a.jar\n";

TEST(SettingsFile, PiecesAsTheTextModeReaderGivesThem) {
  struct Case {
    const char* name;
    std::string file;
    SettingsFileOutcome outcome;
    std::string classPath;
  } cases[] = {
      {"CR LF ends a line, a lone CR stays", "javapath: C:\\jdk\r\nclasspath: a\rb\r\n", SettingsFileOutcome::Loaded,
       "a\rb"},
      {"0x1A ends the file", required + "classpath: x\x1a\nclasspath: gone\n", SettingsFileOutcome::Loaded, "x"},
      {"0x1A before the class path", "javapath: C:\\jdk\n\x1a" "classpath: gone\n", SettingsFileOutcome::NoClassPath,
       ""},
      {"a zero byte ends what the line says", required + std::string("classpath: b\0c.jar\nhomedir: D:\\\n", 30),
       SettingsFileOutcome::Loaded, "b"},
      // ... so the line that holds it says nothing at all.
      {"a zero byte first", std::string("\0", 1) + required, SettingsFileOutcome::NoJavaPath, "C:\\a.jar"},
      {"4095 characters are one line", "javapath: C:\\jdk\nclasspath:" + std::string(4085, 'c') + "\n",
       SettingsFileOutcome::Loaded, std::string(4085, 'c')},
      // 4096 characters: the 4096th is a line of its own, and so is the line end.
      {"4096 characters are two lines", "javapath: C:\\jdk\nclasspath:" + std::string(4086, 'c') + "\n",
       SettingsFileOutcome::Loaded, std::string(4085, 'c')},
      {"100,000 characters", required + "classpath:" + std::string(99990, 'c') + "\n", SettingsFileOutcome::Loaded,
       std::string(4085, 'c')},
      {"a long line's later piece is a line", "javapath: C:\\jdk\n" + std::string(4095, ' ') + "classpath: late\n",
       SettingsFileOutcome::Loaded, "late"},
      {"nothing", "", SettingsFileOutcome::NoJavaPath, ""},
      {"binary garbage", std::string("\xff\xfe\x00\x01:\x80\x90\n\x7f:", 11), SettingsFileOutcome::NoJavaPath, ""},
  };
  for (const Case& c : cases) {
    Fields f;
    EXPECT_EQ(c.outcome, f.read(c.file)) << c.name;
    EXPECT_EQ(c.classPath, f.classPath) << c.name;
  }
}

TEST(SettingsFile, TheFirstRefusedValueEndsTheReading) {
  Fields f;
  EXPECT_EQ(SettingsFileOutcome::ValueTooLong,
            f.read(required + "homedir: " + std::string(256, 'h') + "\nhomedir: D:\\\njavaexe: " +
                   std::string(300, 'j') + "\n"));
  EXPECT_STREQ("homedir", f.rejected);
  EXPECT_STREQ("C:\\", f.homeDirectory);
}

}  // namespace
