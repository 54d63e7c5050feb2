#include "settings.h"
#include "text_mode_pieces.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct Fields {
  char javaDirectory[256] = {};
  char javaExecutable[256] = {};
  char homeDirectory[256] = "C:\\";
  char classPath[4096] = {};
  JavaRuntimeRequest javaRuntime = {};
  const char* rejected = nullptr;
  SettingsFileOutcome read(const std::string& file) {
    TextModeBytes bytes = {reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
    SettingsFields view = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath},
                           nullptr, &javaRuntime};
    return applySettingsFile(readTextModePiece, &bytes, view, &rejected);
  }
};

// The sizes are compared first so that b[i] stays in range. The casts matter because tolower is
// undefined for negative char values.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const std::string required = "javapath: C:\\jdk\nclasspath: C:\\a.jar\n";

TEST(SettingsFile, PiecesAsTheTextModeReaderGivesThem) {
  // Inputs with a zero byte get an explicit length, since a plain literal would end there. "\x1a"
  // and "\xBF" stand apart from "classpath" because the c would be read as another hex digit. With
  // the 10 characters of "classpath:", 4085 more make a line of 4095 and 4086 one of 4096. When
  // both paths are missing, the outcome is NoJavaPath.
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
      // Lines longer than a piece of the reader are read whole.
      {"4096 characters are one line", "javapath: C:\\jdk\nclasspath:" + std::string(4086, 'c') + "\n",
       SettingsFileOutcome::Loaded, std::string(4086, 'c')},
      {"the longest class path, with blanks", "javapath: C:\\jdk\nclasspath:" + std::string(3000, ' ') +
       std::string(4095, 'c') + std::string(3000, ' ') + "\n", SettingsFileOutcome::Loaded, std::string(4095, 'c')},
      {"blanks before a key, however many", "javapath: C:\\jdk\n" + std::string(20000, ' ') + "classpath: late\n",
       SettingsFileOutcome::Loaded, "late"},
      {"blanks after a value, however many", "javapath: C:\\jdk\nclasspath: a" + std::string(20000, '\t') + "\n",
       SettingsFileOutcome::Loaded, "a"},
      // Refused, not cut: the class path stays as the earlier line set it.
      {"a class path of 4096 characters", required + "classpath:" + std::string(4096, 'c') + "\n",
       SettingsFileOutcome::ValueTooLong, "C:\\a.jar"},
      {"100,000 characters", required + "classpath:" + std::string(99990, 'c') + "\n",
       SettingsFileOutcome::ValueTooLong, "C:\\a.jar"},
      {"a long line without a known key", required + std::string(9000, 'k') + ": v\nclasspath: b\n",
       SettingsFileOutcome::Loaded, "b"},
      {"a zero byte in a long line", required + "classpath: b" + std::string(1, '\0') + std::string(9000, 'c') +
       "classpath: tail\n", SettingsFileOutcome::Loaded, "b"},
      // Notepad's UTF-8: the mark hid the first key.
      {"a byte order mark", "\xEF\xBB\xBFjavapath: C:\\jdk\nclasspath: a\n", SettingsFileOutcome::Loaded, "a"},
      {"a byte order mark before blanks and CR LF", "\xEF\xBB\xBF  javapath: C:\\jdk\r\nclasspath: a\r\n",
       SettingsFileOutcome::Loaded, "a"},
      {"a byte order mark only at the start", "javapath: C:\\jdk\n\xEF\xBB\xBF" "classpath: a\n",
       SettingsFileOutcome::NoClassPath, ""},
      {"a file of a byte order mark", "\xEF\xBB\xBF", SettingsFileOutcome::NoJavaPath, ""},
      {"nothing", "", SettingsFileOutcome::NoJavaPath, ""},
      {"binary garbage", std::string("\xff\xfe\x00\x01:\x80\x90\n\x7f:", 11), SettingsFileOutcome::NoJavaPath, ""},
  };
  for (const Case& c : cases) {
    Fields f;
    EXPECT_EQ(c.outcome, f.read(c.file)) << c.name;
    EXPECT_EQ(c.classPath, f.classPath) << c.name;
  }
}

// The tail of a long comment once set "javaexe": no piece of a line is a
// line of its own, wherever the reader's pieces end.
TEST(SettingsFile, ALongCommentSetsNothing) {
  // With length 4095, a buffer of 4095 characters would end right before "javaexe:", which would
  // then look like the start of a line. The other lengths move that boundary by one or reach a
  // second or later buffer.
  for (size_t length : {4094u, 4095u, 4096u, 8190u, 8191u, 8192u, 20000u}) {
    // The real "javaexe" line shows that reading resumes at the next true line; without it the
    // executable is the one derived from "javapath".
    for (const char* later : {"", "javaexe: C:\\jdk\\good.exe\n"}) {
      Fields f;
      std::string comment = "# " + std::string(length - 2, '-');
      EXPECT_EQ(SettingsFileOutcome::Loaded,
                f.read(required + comment + "javaexe: C:\\evil.exe\n" + later + ";" + std::string(length, ';') +
                       "classpath: C:\\evil.jar\n"))
          << length;
      EXPECT_STREQ(*later ? "C:\\jdk\\good.exe" : "C:\\jdk\\java.exe", f.javaExecutable) << length;
      EXPECT_STREQ("C:\\a.jar", f.classPath) << length;
    }
  }
}

TEST(SettingsFile, AnOverLongValueIsRefusedWithItsKey) {
  // 10,000 characters exceed even the class path's field. The mixed-case key is why the refused
  // name is compared without regard to case.
  for (const char* key : {"javapath", "JavaExe", "classpath", "homedir"}) {
    Fields f;
    EXPECT_EQ(SettingsFileOutcome::ValueTooLong, f.read(required + key + ": " + std::string(10000, 'v') + "\n"))
        << key;
    // Must stop here on null, because the next line builds a std::string from the pointer.
    ASSERT_TRUE(f.rejected) << key;
    EXPECT_TRUE(equalsIgnoringCase(key, f.rejected)) << key;
    EXPECT_STREQ("C:\\jdk\\", f.javaDirectory) << key;
    EXPECT_STREQ("C:\\jdk\\java.exe", f.javaExecutable) << key;
    EXPECT_STREQ("C:\\", f.homeDirectory) << key;
    EXPECT_STREQ("C:\\a.jar", f.classPath) << key;
  }
}

// 256 characters are one too many for "homedir". The next "homedir" would fit but is not applied,
// and the over-long "javaexe" does not replace the key already reported.
TEST(SettingsFile, TheFirstRefusedValueEndsTheReading) {
  Fields f;
  EXPECT_EQ(SettingsFileOutcome::ValueTooLong,
            f.read(required + "homedir: " + std::string(256, 'h') + "\nhomedir: D:\\\njavaexe: " +
                   std::string(300, 'j') + "\n"));
  EXPECT_STREQ("homedir", f.rejected);
  EXPECT_STREQ("C:\\", f.homeDirectory);
}

// With "auto:<major>" the file is complete without a directory; a bare
// "auto" ends the reading, and the required keys count as ever.
TEST(SettingsFile, JavaPathAutoStandsForTheJavaPath) {
  struct Case {
    std::string file;
    SettingsFileOutcome outcome;
    uint32_t major;
  } cases[] = {
      {"javapath: auto:17\nclasspath: C:\\a.jar\n", SettingsFileOutcome::Loaded, 17},
      {"classpath: C:\\a.jar\njavapath: auto:17\r\n", SettingsFileOutcome::Loaded, 17},
      {"javapath: auto:17\n", SettingsFileOutcome::NoClassPath, 17},
      {"javapath: auto\nclasspath: C:\\a.jar\n", SettingsFileOutcome::MalformedJavaPath, 0},
      {"javapath: auto:\nclasspath: C:\\a.jar\n", SettingsFileOutcome::MalformedJavaPath, 0},
      {"javapath: auto:17\njavapath: auto\nclasspath: C:\\a.jar\n", SettingsFileOutcome::MalformedJavaPath, 17},
      {"# javapath: auto\nclasspath: C:\\a.jar\n", SettingsFileOutcome::NoJavaPath, 0},
  };
  for (const Case& c : cases) {
    Fields f;
    EXPECT_EQ(c.outcome, f.read(c.file)) << c.file;
    EXPECT_EQ(c.major, f.javaRuntime.autoMajor) << c.file;
    EXPECT_STREQ("", f.javaDirectory) << c.file;
  }
}

}  // namespace
