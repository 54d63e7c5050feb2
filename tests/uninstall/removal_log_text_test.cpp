// The lines of the uninstaller's log: the time before each, one fact a line,
// and what each name's fate and the run's end read as.
#include <gtest/gtest.h>

#include <string>

#include "removal_log_text.h"

namespace {

// The day, hour, minute, second and milliseconds all need padding with zeros, and no two fields
// hold the same value, so a swapped or unpadded field shows up in the expected 2026-12-05
// 04:07:09.042.
const LogTime kTime = {2026, 12, 5, 4, 7, 9, 42};

// The buffer is one byte longer than the size the formatter is told, and that last byte must still
// be '#' afterwards. Returning through c_str() cuts the result at the terminating zero, so the
// filler behind it never reaches a comparison.
std::string lineOf(const char* text, size_t size = logLineSize) {
  std::string line(size + 1, '#');
  formatLogLine(kTime, text, &line[0], size);
  EXPECT_EQ('#', line[size]) << "written past the buffer";
  return line.c_str();
}

// The report carries the error number and errorText the words for it. Leaving errorText null
// stands for a number without words, which must still give readable text.
std::string fateOf(const ListedNameReport& report, const char* errorText = nullptr) {
  char text[logLineSize];
  nameFateText(report, errorText, text, sizeof text);
  return text;
}

}  // namespace

TEST(LogLine, BeginsWithTheLocalTimeAndEndsInCrLf) {
  EXPECT_EQ("2026-12-05 04:07:09.042 start\r\n", lineOf("start"));
  // A system text's own line end, and any inside, become blanks.
  EXPECT_EQ("2026-12-05 04:07:09.042 a  b\r\n", lineOf("a\r\nb\r\n"));
  // An empty text still makes a whole line: the time, its blank and CR LF.
  EXPECT_EQ("2026-12-05 04:07:09.042 \r\n", lineOf(""));
  // The largest values in nearly every field, to show that none widens beyond its place.
  const LogTime late = {9999, 1, 31, 23, 59, 59, 999};
  char line[64];
  formatLogLine(late, "x", line, sizeof line);
  EXPECT_STREQ("9999-01-31 23:59:59.999 x\r\n", line);
  // Cut to fit, the line end kept; never past the buffer.
  EXPECT_EQ("2026-12-05 04:07:09.042 ab\r\n", lineOf("abcdef", 29));
  // Seven bytes are four characters of the time, CR LF and the terminating zero. The cut may fall
  // inside the time, but the line end is kept.
  EXPECT_EQ("2026\r\n", lineOf("abcdef", 7));
  // Just CR LF and the terminating zero fit.
  EXPECT_EQ("\r\n", lineOf("abcdef", 3));
  // Two bytes cannot hold CR LF and a terminating zero, so the result is an empty string rather
  // than half a line end.
  EXPECT_EQ("", lineOf("abcdef", 2));
}

TEST(LogLine, TellsEachNamesFate) {
  const char path[] = "C:\\U\\lib\\tools.jar";
  // The rows also fix which parts of a report are used. The full path is shown when there is one,
  // else the listed name, as for "..\x"; a null name with a path is fine. The error appears in
  // brackets for a scheduled or failed file, with its trailing line end dropped, or as the bare
  // number when there are no words. An absent name or a kept directory leaves it out, even with
  // numbers 2 and 145 set.
  const struct {
    ListedNameReport report;
    const char* errorText;
    std::string text;
  } cases[] = {
      {{"lib\\tools.jar", path, nullptr, ListedFate::removed, false, 0}, nullptr, "file C:\\U\\lib\\tools.jar: removed"},
      {{"lib\\tools.jar", path, nullptr, ListedFate::absent, false, 2}, "not found", "file C:\\U\\lib\\tools.jar: not there"},
      {{"..\\x", "", nullptr, ListedFate::unsafe, false, 0}, nullptr,
       "file ..\\x: skipped: the name could lead outside the installation directory"},
      {{"long", "", nullptr, ListedFate::tooLong, false, 0}, nullptr,
       "file long: left alone: its full path would be longer than 259 characters"},
      {{"sub\\f", "C:\\U\\sub\\f", nullptr, ListedFate::throughLink, false, 0}, nullptr,
       "file C:\\U\\sub\\f: left alone: reached through a link"},
      {{"cache", "C:\\U\\cache", nullptr, ListedFate::link, true, 0}, nullptr,
       "directory C:\\U\\cache: left alone: a link"},
      {{"x", "C:\\U\\x", nullptr, ListedFate::unreadable, false, 0}, nullptr,
       "file C:\\U\\x: left alone: its attributes cannot be read"},
      {{"lib\\tools.jar", path, "C:\\U\\lib\\~UlvaneRemoved1.tmp", ListedFate::scheduled, false, 5}, "Access denied.\r\n",
       "file C:\\U\\lib\\tools.jar: in use: scheduled for deletion at the next restart, renamed to "
       "C:\\U\\lib\\~UlvaneRemoved1.tmp (error 5: Access denied.)"},
      {{"lib\\tools.jar", path, nullptr, ListedFate::scheduled, false, 32}, nullptr,
       "file C:\\U\\lib\\tools.jar: in use: scheduled for deletion at the next restart (error 32)"},
      {{"lib\\tools.jar", path, nullptr, ListedFate::failed, false, 5}, "Access denied.",
       "file C:\\U\\lib\\tools.jar: stayed (error 5: Access denied.)"},
      {{nullptr, "C:\\U\\lib", nullptr, ListedFate::scheduled, true, 0}, nullptr,
       "directory C:\\U\\lib: scheduled for deletion at the next restart, after what is scheduled in it"},
      {{"docs", "C:\\U\\docs", nullptr, ListedFate::kept, true, 145}, "not empty",
       "directory C:\\U\\docs: kept: it holds what stayed or files never listed"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, fateOf(c.report, c.errorText));
  // A log of the service's host, removed whether listed or not, is told as
  // such, with the same words.
  char text[logLineSize];
  hostLogFateText({"UlvaneWinservice.log", "C:\\U\\UlvaneWinservice.log", nullptr, ListedFate::removed, false, 0},
                  nullptr, text, sizeof text);
  EXPECT_STREQ("host log C:\\U\\UlvaneWinservice.log: removed", text);
  hostLogFateText({"UlvaneWinservice.log", "C:\\U\\UlvaneWinservice.log", nullptr, ListedFate::failed, false, 32},
                  "In use.", text, sizeof text);
  EXPECT_STREQ("host log C:\\U\\UlvaneWinservice.log: stayed (error 32: In use.)", text);
  // Cut to fit, never past the buffer.
  std::string small(9, '#');
  // Eight bytes hold the seven characters of "file C:" and the terminating zero; the ninth is the
  // guard checked below.
  nameFateText(cases[0].report, nullptr, &small[0], 8);
  EXPECT_STREQ("file C:", small.c_str());
  EXPECT_EQ('#', small[8]);
}

TEST(LogLine, TheEndGivesTheExitCodeAndTheCounts) {
  RemovalOutcome clean;
  RemovalOutcome pending;
  noteScheduledName(pending, "C:\\U\\lib\\tools.jar");
  noteScheduledName(pending, "C:\\U\\lib");
  // Copied after both names were noted, so this outcome has two scheduled names as well as things
  // that stayed. What stayed outranks what is pending: the exit code is 2, not 3010.
  RemovalOutcome stayed = pending;
  stayed.filesLeft = 1;
  stayed.namesLeftAlone = 2;
  stayed.directoriesLeft = 3;
  // With every flag set, the line must name each item left, in a fixed order after the three
  // counts.
  stayed.keyLeft = stayed.keyLeft64 = stayed.serviceLeft = stayed.groupLeft = stayed.selfRemovalLeft = true;
  const struct {
    const RemovalOutcome* outcome;
    int exitCode;
    std::string text;
  } cases[] = {
      {&clean, 0, "end: exit code 0; stayed: 0 files, 0 names left alone, 0 directories; scheduled for the next restart: 0"},
      {&pending, 3010,
       "end: exit code 3010; stayed: 0 files, 0 names left alone, 0 directories; scheduled for the next restart: 2"},
      {&stayed, 2,
       "end: exit code 2; stayed: 1 files, 2 names left alone, 3 directories, the uninstall key, the uninstall key in "
       "the 64-bit view, the service, the program group, the uninstaller; scheduled for the next restart: 2"},
      {&clean, -1,
       "end: interactive run; stayed: 0 files, 0 names left alone, 0 directories; scheduled for the next restart: 0"},
  };
  for (const auto& c : cases) {
    char text[logLineSize];
    endText(*c.outcome, c.exitCode, text, sizeof text);
    EXPECT_EQ(c.text, text);
    // The code in the text is the one passed in, so it is compared with what silentExitCode makes
    // of the same outcome. The row with -1 is the interactive run, which has no such code to
    // compare.
    if (c.exitCode >= 0) EXPECT_EQ(c.exitCode, silentExitCode(*c.outcome));
  }
}
