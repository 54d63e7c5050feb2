// The self-removal script's names and text, against an imagined file system.
#include "removal_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the strings a program needs to remove itself: a numbered base name in a temporary
// directory, a free .bat path made from that, the batch text with its quoted paths, and the
// command line that runs it. Existence questions go through fakeExists to a FakeDisk, which logs
// each path before answering, so a test can check the search order as well as the result.
// temporaryNameCounter outlives a call and a test, so the fixture sets it before names are
// expected. Buffer limits are tried at the exact byte, with the zero counted.
const char ping[] = "C:\\WINDOWS\\system32\\ping.exe";

// Paths that exist, paths whose test is refused (access denied counts as
// existing), and every path asked about, in order.
struct FakeDisk {
  std::set<std::string> present;
  // Answered just like `present`; kept apart so a test can say why a path counts as taken.
  std::set<std::string> denied;
  std::vector<std::string> asked;
  // Makes every path exist, to drive a search to its end.
  bool everything = false;
};

// The path is logged before the lookup, so misses show up in `asked` too. The match is on exact
// text: "C:\TEMP" and "C:\TEMP\" are two different entries, which is why the cases spell a
// trailing separator out.
bool fakeExists(const char* path, void* context) {
  FakeDisk* disk = static_cast<FakeDisk*>(context);
  disk->asked.push_back(path);
  return disk->everything || disk->present.count(path) > 0 || disk->denied.count(path) > 0;
}

class TemporaryName : public ::testing::Test {
 protected:
  // The counter is a global that earlier tests have moved on; starting from 2 is what makes T2 the
  // first name expected.
  void SetUp() override { temporaryNameCounter = 2; }
  // Forms a name by TMP's rule alone, as the null last input gives no Windows Temp. The buffer is
  // filled with '#' first, so a result without its closing zero would not compare equal. On
  // failure `base` keeps its old value.
  bool form(const char* tmp, std::string* base) {
    TemporaryNameInputs inputs = {tmp, fakeExists, &disk, nullptr};
    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    bool ok = formTemporaryBaseName(inputs, buffer, sizeof buffer);
    if (ok) *base = buffer;
    return ok;
  }
  FakeDisk disk;
};

struct DirectoryCase {
  const char* name;
  const char* tmp;
  std::vector<std::string> present;
  const char* expected;
};

// Each case removes one more candidate: TMP as given, TMP without its quotes, C:\, the current
// drive's root, and at last the current directory. A separator is added only where the directory
// does not already end in a backslash or slash.
TEST_F(TemporaryName, ChoosesTheFirstDirectoryThatExists) {
  const std::vector<DirectoryCase> cases = {
      {"TMP exists", "C:\\TEMP", {"C:\\TEMP", "C:\\"}, "C:\\TEMP\\T2"},
      {"TMP ends in a backslash", "C:\\TEMP\\", {"C:\\TEMP\\"}, "C:\\TEMP\\T2"},
      {"TMP ends in a slash", "C:/tmp/", {"C:/tmp/"}, "C:/tmp/T2"},
      {"TMP unset", nullptr, {"C:\\"}, "C:\\T2"},
      {"TMP quoted", "\"C:\\Temp Dir\"", {"C:\\Temp Dir", "C:\\"}, "C:\\Temp Dir\\T2"},
      {"TMP quoted, unquoted missing", "\"C:\\Gone\"", {"C:\\"}, "C:\\T2"},
      {"TMP missing, no quotes", "C:\\Gone", {"C:\\"}, "C:\\T2"},
      {"no C:, the drive's root", "C:\\Gone", {"\\"}, "\\T2"},
      {"nothing exists", nullptr, {}, ".\\T2"},
  };
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A formed name uses up a number, so without this reset the second case would get T3.
    temporaryNameCounter = 2;
    disk = FakeDisk();
    disk.present.insert(c.present.begin(), c.present.end());
    std::string base;
    ASSERT_TRUE(form(c.tmp, &base));
    EXPECT_EQ(c.expected, base);
  }
}

TEST_F(TemporaryName, OnlyTmpIsUnquotedAndOnlyWhenItHasQuotes) {
  std::string base;
  ASSERT_TRUE(form("C:\\Gone", &base));
  // The value has no quotes, so it is asked about once and not again in an unquoted form. The
  // current directory is the last resort and is not tested itself: the fourth question is already
  // about the numbered name in it.
  EXPECT_EQ((std::vector<std::string>{"C:\\Gone", "C:\\", "\\", ".\\T2"}), disk.asked);
}

// A Windows Temp that is given is taken without asking whether it exists; the first question is
// about the numbered name inside it. An empty string counts as not given, like null, and leaves
// the choice to TMP.
TEST_F(TemporaryName, TheWindowsDirectorysTempComesBeforeTmpWhenGiven) {
  struct Case {
    const char* name;
    const char* windowsTemp;
    const char* tmp;
    const char* expected;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"Temp given, TMP set", "C:\\WINDOWS\\Temp", "C:\\Users\\a\\Temp", "C:\\WINDOWS\\Temp\\T2",
       {"C:\\WINDOWS\\Temp\\T2"}},
      {"Temp given with a backslash, TMP unset", "C:\\WINNT\\Temp\\", nullptr, "C:\\WINNT\\Temp\\T2",
       {"C:\\WINNT\\Temp\\T2"}},
      {"Temp empty: TMP's rule", "", "C:\\Users\\a\\Temp", "C:\\Users\\a\\Temp\\T2",
       {"C:\\Users\\a\\Temp", "C:\\Users\\a\\Temp\\T2"}},
      {"no Temp: TMP's rule", nullptr, "C:\\Users\\a\\Temp", "C:\\Users\\a\\Temp\\T2",
       {"C:\\Users\\a\\Temp", "C:\\Users\\a\\Temp\\T2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temporaryNameCounter = 2;
    disk = FakeDisk();
    // Only TMP's directory exists here, so the first case shows that the Windows Temp wins even
    // though the disk does not know it.
    disk.present.insert("C:\\Users\\a\\Temp");
    TemporaryNameInputs inputs = {c.tmp, fakeExists, &disk, c.windowsTemp};
    char buffer[256];
    ASSERT_TRUE(formTemporaryBaseName(inputs, buffer, sizeof buffer));
    EXPECT_EQ(c.expected, std::string(buffer));
    EXPECT_EQ(c.asked, disk.asked);
  }
}

// T2 exists and T3 is denied, so the first call returns T4 and leaves the counter at 5. The second
// call goes on from there and gets T5, although T4 was never created on the disk.
TEST_F(TemporaryName, TakenAndDeniedNumbersAreSkippedAndTheCounterLastsAcrossCalls) {
  disk.present = {"C:\\TEMP", "C:\\TEMP\\T2"};
  disk.denied = {"C:\\TEMP\\T3"};
  std::string base;
  ASSERT_TRUE(form("C:\\TEMP", &base));
  EXPECT_EQ("C:\\TEMP\\T4", base);
  EXPECT_EQ(5u, temporaryNameCounter);
  ASSERT_TRUE(form("C:\\TEMP", &base));
  EXPECT_EQ("C:\\TEMP\\T5", base);
}

TEST_F(TemporaryName, ALongDirectoryGivesThePrefixAloneAndUsesNoNumber) {
  // Directory length + 1 + 12 may be 260 at most.
  std::string fits = "C:\\" + std::string(244, 'd');  // 247 characters
  std::string tooLong = fits + "d";                   // 248
  disk.present = {fits, tooLong};
  std::string base;
  // 247 + 1 + 12 is exactly 260, so the directory is used; one character more makes 261 and the
  // name falls back to "T", without directory or number.
  ASSERT_TRUE(form(fits.c_str(), &base));
  EXPECT_EQ(fits + "\\T2", base);
  ASSERT_TRUE(form(tooLong.c_str(), &base));
  EXPECT_EQ("T", base);
  // Only the first call took a number, moving the counter from 2 to 3.
  EXPECT_EQ(3u, temporaryNameCounter);
}

TEST_F(TemporaryName, GivesUpAfter32767TakenNumbers) {
  disk.everything = true;
  std::string base;
  // The numbers tried run from 2 to 32768, which is 32767 of them; a search without this bound
  // would not end on a disk where everything exists.
  EXPECT_FALSE(form("C:\\TEMP", &base));
  ASSERT_EQ(1u + 32767u, disk.asked.size());  // the directory, then the numbers
  EXPECT_EQ("C:\\TEMP\\T32768", disk.asked.back());
}

TEST_F(TemporaryName, AQuotedValueTooLongForAPathIsNotTried) {
  std::string quoted = "\"C:\\" + std::string(300, 'q') + "\"";
  disk.present = {"C:\\"};
  std::string base;
  ASSERT_TRUE(form(quoted.c_str(), &base));
  EXPECT_EQ("C:\\T2", base);
}

struct ScriptPathCase {
  const char* name;
  std::string base;
  std::vector<std::string> present;
  std::string expected;  // empty: no script path
};

// The suffix is appended to the base's own digits: T2 with suffix 0 gives T20.bat, and with 98
// gives T298.bat. Cutting at a dot looks only behind the last backslash or slash, so "T2.x" loses
// ".x" while "my.tmp" stays whole.
TEST(ScriptPath, CutsAtTheLastDotAndTakesTheFirstFreeSuffix) {
  std::vector<std::string> all;
  for (int i = 0; i < 99; ++i) all.push_back("C:\\TEMP\\T2" + std::to_string(i) + ".bat");
  // 255 characters and the zero fill the 256-byte path exactly; one more 'b' in the base must be
  // refused.
  const std::string longest(250, 'b');  // + "0.bat" is 255 characters
  const std::vector<ScriptPathCase> cases = {
      {"plain", "C:\\TEMP\\T2", {}, "C:\\TEMP\\T20.bat"},
      {"suffix 0 taken", "C:\\TEMP\\T2", {"C:\\TEMP\\T20.bat"}, "C:\\TEMP\\T21.bat"},
      // Only the last component is cut: a dot in a directory stays.
      {"dot in a directory", "C:\\my.tmp\\T2", {}, "C:\\my.tmp\\T20.bat"},
      {"dotted profile", "C:\\Users\\john.doe\\AppData\\Local\\Temp\\T2", {},
       "C:\\Users\\john.doe\\AppData\\Local\\Temp\\T20.bat"},
      {"dot in the last component", "C:\\my.tmp\\T2.x", {}, "C:\\my.tmp\\T20.bat"},
      {"slash before it", "C:/my.tmp/T2", {}, "C:/my.tmp/T20.bat"},
      {"current directory", ".\\T2", {}, ".\\T20.bat"},
      {"a name that is a dot", "C:\\x.y\\.", {}, "C:\\x.y\\0.bat"},
      {"prefix alone", "T", {}, "T0.bat"},
      {"only 98 left", "C:\\TEMP\\T2", std::vector<std::string>(all.begin(), all.end() - 1), "C:\\TEMP\\T298.bat"},
      {"all 99 taken", "C:\\TEMP\\T2", all, ""},
      {"just fits", longest, {}, longest + "0.bat"},
      {"too long", longest + "b", {}, ""},
  };
  for (const ScriptPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDisk disk;
    disk.present.insert(c.present.begin(), c.present.end());
    char path[256];
    bool ok = chooseScriptPath(c.base.c_str(), fakeExists, &disk, path, sizeof path);
    ASSERT_EQ(!c.expected.empty(), ok);
    // The path is compared only on success, since a refusal promises no text here.
    if (ok) EXPECT_EQ(c.expected, path);
  }
}

// With every name taken, each suffix costs one question and the call then fails, so the caller
// gets no path instead of one that is in use.
TEST(ScriptPath, TriesSuffixesZeroTo98AndNoMore) {
  FakeDisk disk;
  disk.everything = true;
  char path[256];
  EXPECT_FALSE(chooseScriptPath("C:\\T2", fakeExists, &disk, path, sizeof path));
  ASSERT_EQ(99u, disk.asked.size());
  EXPECT_EQ("C:\\T20.bat", disk.asked.front());
  EXPECT_EQ("C:\\T298.bat", disk.asked.back());
}

// A batch file reads %% as one literal percent sign, while a single one could start a variable.
// Each sign is doubled by itself: the three in "%%x%" become six. Blanks and ampersands need only
// the quotes.
TEST(QuoteScriptPath, QuotesAndDoublesEveryPercentSign) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Ulvane\\UlvaneUninstall.exe", "\"C:\\Program Files\\Ulvane\\UlvaneUninstall.exe\""},
      {"C:\\50% & more\\", "\"C:\\50%% & more\\\""},
      {"%%x%", "\"%%%%x%%\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    char out[64];
    ASSERT_TRUE(quoteScriptPath(c.first.c_str(), out, sizeof out)) << c.first;
    EXPECT_EQ(c.second, out);
  }
}

// A quote inside the path would end the literal early, and a line break would split the command in
// two, so neither can be written in a batch line.
TEST(QuoteScriptPath, RefusesWhatCannotBeALiteralOrDoesNotFit) {
  char out[16];
  EXPECT_FALSE(quoteScriptPath("C:\\a\"b", out, sizeof out));
  EXPECT_FALSE(quoteScriptPath("C:\\a\r\nb", out, sizeof out));
  // "C:\%%" in quotes is 7 characters: 8 bytes fit, 7 do not.
  EXPECT_TRUE(quoteScriptPath("C:\\%", out, 8));
  EXPECT_STREQ("\"C:\\%%\"", out);
  EXPECT_FALSE(quoteScriptPath("C:\\%", out, 7));
}

TEST(RemovalScript, WaitsBoundedThenRemovesTheDirectoryAndItself) {
  char text[4096];
  // Three different numbers, so that a mix-up shows in the text: 2 seconds become "-n 3", as ping
  // waits between echoes and not after the last; 3 tries become "xxx" and 4 rounds "xxxx", at most
  // 12 pauses in all.
  const RemovalScriptWait wait = {2, 3, 4};
  ASSERT_TRUE(formatRemovalScript("C:\\100% Ulvane & Co\\UlvaneUninstall.exe", "C:\\100% Ulvane & Co\\",
                                  "C:\\TEMP\\T20.bat", "C:\\WINNT\\system32\\ping.exe", wait, text, sizeof text));
  // The counters are strings that grow by an x, cleared first because the environment may already
  // hold them. "cd \" leaves the install directory, which could not be removed while it is the
  // current one. The loop tests whether the file is gone, not what del reported. When the rounds
  // run out, control falls through to :removed, where rmdir without /s takes only an empty
  // directory. The script deletes itself last, as nothing after that line could be read.
  EXPECT_EQ(
      "@echo off\n"
      "set ulvaneTries=\n"
      "set ulvaneRounds=\n"
      "cd \\\n"
      ":loop\n"
      "del \"C:\\100%% Ulvane & Co\\UlvaneUninstall.exe\" >nul 2>nul\n"
      "if not exist \"C:\\100%% Ulvane & Co\\UlvaneUninstall.exe\" goto removed\n"
      "\"C:\\WINNT\\system32\\ping.exe\" -n 3 127.0.0.1 >nul 2>nul\n"
      "set ulvaneTries=%ulvaneTries%x\n"
      "if not \"%ulvaneTries%\"==\"xxx\" goto loop\n"
      "set ulvaneTries=\n"
      "set ulvaneRounds=%ulvaneRounds%x\n"
      "if not \"%ulvaneRounds%\"==\"xxxx\" goto loop\n"
      ":removed\n"
      "rmdir \"C:\\100%% Ulvane & Co\\\" >nul 2>nul\n"
      "del \"C:\\TEMP\\T20.bat\"\n",
      std::string(text));
}

// One second gives "-n 2", and 10 tries in each of 60 rounds make 600 pauses. The searched text
// includes both quotes around the x's, so a longer or shorter run would not match.
TEST(RemovalScript, TheDefaultWaitIsAboutOneTryASecondForTenMinutes) {
  char text[4096];
  ASSERT_TRUE(
      formatRemovalScript("C:\\U\\U.exe", "C:\\U\\", "C:\\T20.bat", ping, defaultRemovalScriptWait, text, sizeof text));
  std::string script(text);
  EXPECT_NE(std::string::npos, script.find("\n\"C:\\WINDOWS\\system32\\ping.exe\" -n 2 127.0.0.1 >nul 2>nul\n"));
  EXPECT_NE(std::string::npos, script.find("\"%ulvaneTries%\"==\"" + std::string(10, 'x') + "\" goto"));
  EXPECT_NE(std::string::npos, script.find("\"%ulvaneRounds%\"==\"" + std::string(60, 'x') + "\" goto"));
}

TEST(RemovalScript, PausesWithTheSystemPingByItsQuotedFullPathOnly) {
  // A bare "ping" would be looked for in the drive's root and along PATH
  // first; no line may start a program by a bare name.
  char text[4096];
  ASSERT_TRUE(formatRemovalScript("C:\\U\\U.exe", "C:\\U\\", "C:\\T20.bat", "D:\\Win 100%\\system32\\ping.exe",
                                  defaultRemovalScriptWait, text, sizeof text));
  std::string script(text);
  EXPECT_NE(std::string::npos, script.find("\n\"D:\\Win 100%%\\system32\\ping.exe\" -n 2 127.0.0.1"));
  size_t pings = 0;
  // The other paths passed in do not contain "ping", so a count of one means that the quoted full
  // path is the only mention.
  for (size_t at = script.find("ping"); at != std::string::npos; at = script.find("ping", at + 1)) ++pings;
  EXPECT_EQ(1u, pings);
  // A ping path that cannot be a literal gives no script.
  EXPECT_FALSE(formatRemovalScript("C:\\U\\U.exe", "C:\\U\\", "C:\\T20.bat", "C:\\a\"b\\ping.exe",
                                   defaultRemovalScriptWait, text, sizeof text));
}

// A directory that already ends in a backslash gets no second one. An empty directory is refused,
// since joining it would not give a full path.
TEST(SystemProgramPath, JoinsTheSystemDirectoryAndTheProgram) {
  const struct {
    const char* directory;
    size_t size;
    const char* expected;  // null: refused, with an empty result
  } cases[] = {
      {"C:\\WINNT\\system32", 64, "C:\\WINNT\\system32\\ping.exe"},
      {"C:\\", 64, "C:\\ping.exe"},
      {"", 64, nullptr},
      {"C:\\W", 14, "C:\\W\\ping.exe"},  // 13 characters and the zero
      {"C:\\W", 13, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    char out[64];
    std::memset(out, '#', sizeof out);
    // The function is told c.size while the real buffer has 64 bytes; the '#' bytes beyond that
    // size reveal a write past the limit.
    EXPECT_EQ(c.expected != nullptr, systemProgramPath(c.directory, "ping.exe", out, c.size));
    EXPECT_STREQ(c.expected ? c.expected : "", out);
    for (size_t i = c.size; i < sizeof out; ++i) ASSERT_EQ('#', out[i]) << "written past the buffer at " << i;
  }
}

// With /c, cmd strips the outer pair of quotes, and the inner pair keeps blanks, & and brackets
// part of the path. /d skips the AutoRun commands from the registry. The percent sign is not
// doubled, because %% is read as one only inside a batch file.
TEST(ScriptCommandLine, TheSystemInterpreterByItsPathWithoutAutoRunAndTheScriptInTwoPairsOfQuotes) {
  struct Case {
    const char* name;
    const char* system;
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", "C:\\WINDOWS\\system32", "C:\\WINDOWS\\Temp\\T20.bat",
       "\"C:\\WINDOWS\\system32\\cmd.exe\" /d /c \"\"C:\\WINDOWS\\Temp\\T20.bat\"\""},
      {"a percent sign stays as it is", "C:\\WINDOWS\\system32", "C:\\temp % & dir\\T20.bat",
       "\"C:\\WINDOWS\\system32\\cmd.exe\" /d /c \"\"C:\\temp % & dir\\T20.bat\"\""},
      {"blanks, brackets and an ampersand stay inside the quotes", "C:\\WINNT\\system32\\",
       "C:\\Documents and Settings\\Bob (Admin) & Co\\Temp\\T2.bat",
       "\"C:\\WINNT\\system32\\cmd.exe\" /d /c \"\"C:\\Documents and Settings\\Bob (Admin) & Co\\Temp\\T2.bat\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[512];
    std::memset(out, '#', sizeof out);
    ASSERT_TRUE(scriptCommandLine(c.system, c.script, out, sizeof out));
    EXPECT_STREQ(c.expected, out);
    // Exactly as long as it needs: one byte less is refused.
    size_t length = std::strlen(c.expected);
    EXPECT_TRUE(scriptCommandLine(c.system, c.script, out, length + 1));
    // The call before left a full command line in `out`, so the empty string checked next shows
    // that a refusal clears the buffer.
    EXPECT_FALSE(scriptCommandLine(c.system, c.script, out, length));
    EXPECT_STREQ("", out);
  }
}

// A quote or line break would change where the script's path ends, and an empty path names nothing
// to run. The system directory is held to the same rule for quotes and emptiness.
TEST(ScriptCommandLine, RefusesWhatTheInterpreterWouldReadOtherwise) {
  const char* const scripts[] = {"C:\\Temp\\a\"b.bat", "C:\\Temp\\a\nb.bat", "C:\\Temp\\a\rb.bat", ""};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    char out[512] = "#";
    EXPECT_FALSE(scriptCommandLine("C:\\WINDOWS\\system32", script, out, sizeof out));
    EXPECT_STREQ("", out);
  }
  char out[512] = "#";
  EXPECT_FALSE(scriptCommandLine("", "C:\\Temp\\T2.bat", out, sizeof out));
  EXPECT_FALSE(scriptCommandLine("C:\\WINDOWS\"\\system32", "C:\\Temp\\T2.bat", out, sizeof out));
  EXPECT_STREQ("", out);
}

TEST(RemovalScript, LongestPathsFitAndASmallBufferIsRefused) {
  // 259 characters are the longest path that fits MAX_PATH with its zero. The script holds five
  // literals, the executable's twice, so this makes 5 * 520 = 2600 characters of paths, still
  // within 4096 bytes.
  std::string percent(259, '%');  // doubles to 518 characters in each literal
  char text[4096];
  ASSERT_TRUE(formatRemovalScript(percent.c_str(), percent.c_str(), percent.c_str(), percent.c_str(), defaultRemovalScriptWait, text,
                                  sizeof text));
  // The size is measured from the first result, so the exact limit follows the script's text when
  // that changes.
  size_t needed = std::string(text).size() + 1;
  std::vector<char> exact(needed);
  EXPECT_TRUE(formatRemovalScript(percent.c_str(), percent.c_str(), percent.c_str(), percent.c_str(), defaultRemovalScriptWait,
                                  exact.data(), exact.size()));
  std::vector<char> shortBy1(needed - 1);
  EXPECT_FALSE(formatRemovalScript(percent.c_str(), percent.c_str(), percent.c_str(), percent.c_str(), defaultRemovalScriptWait,
                                   shortBy1.data(), shortBy1.size()));
}

TEST(RemovalScript, RefusesAPathThatCannotBeQuotedOrAWaitOutOfRange) {
  char text[4096];
  EXPECT_FALSE(
      formatRemovalScript("C:\\a\"b.exe", "C:\\a\\", "C:\\T20.bat", ping, defaultRemovalScriptWait, text, sizeof text));
  // Each entry differs from {1, 10, 60} in one field, so its refusal can be laid to that field: a
  // zero in each place, then too many tries and too many seconds.
  const RemovalScriptWait bad[] = {{0, 10, 60}, {1, 0, 60}, {1, 10, 0}, {1, 101, 60}, {3601, 10, 60}};
  for (const RemovalScriptWait& wait : bad)
    EXPECT_FALSE(formatRemovalScript("C:\\U\\U.exe", "C:\\U\\", "C:\\T20.bat", ping, wait, text, sizeof text));
}

}  // namespace

// Each line feed grows to two bytes, and text without one is copied unchanged. `size` is what the
// function is told, and 1 is enough for an empty text because of the zero byte.
TEST(ScriptFileText, EveryLineEndsInCarriageReturnAndLineFeed) {
  const struct {
    const char* text;
    size_t size;
    bool ok;
    const char* file;
  } cases[] = {
      {":loop\ndel \"C:\\U\\U.exe\"\n", 64, true, ":loop\r\ndel \"C:\\U\\U.exe\"\r\n"},
      {"\n\n", 5, true, "\r\n\r\n"},
      {"no line end", 12, true, "no line end"},
      {"", 1, true, ""},
      // The carriage returns count: "a\r\nb\r\n" and its zero byte take 7.
      {"a\nb\n", 7, true, "a\r\nb\r\n"},
      {"a\nb\n", 6, false, nullptr},
      {"a", 0, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char out[80];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(c.ok, withCrLfLineEnds(c.text, out, c.size));
    if (c.ok) EXPECT_STREQ(c.file, out);
    for (size_t i = c.size; i < sizeof out; ++i) ASSERT_EQ('#', out[i]) << "written past the buffer at " << i;
  }
  // The script as formatted, in the file's form: as many CR LF as lines.
  char text[4096], file[8192];
  ASSERT_TRUE(
      formatRemovalScript("C:\\U\\U.exe", "C:\\U\\", "C:\\T20.bat", ping, defaultRemovalScriptWait, text, sizeof text));
  ASSERT_TRUE(withCrLfLineEnds(text, file, sizeof file));
  std::string lines = text, crLf = file;
  size_t lineFeeds = 0, pairs = 0;
  for (size_t i = 0; i < lines.size(); ++i) lineFeeds += lines[i] == '\n';
  for (size_t i = 0; i + 1 < crLf.size(); ++i) pairs += crLf[i] == '\r' && crLf[i + 1] == '\n';
  EXPECT_EQ(lineFeeds, pairs);
  // Together with the count of pairs, this shows that one byte was added for each line and nothing
  // else was added or lost.
  EXPECT_EQ(lines.size() + lineFeeds, crLf.size());
}
