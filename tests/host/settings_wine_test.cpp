// The settings file and what the Java process receives from it, as the
// stand-in server manager that the real program starts records it.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

// The last entry is no known argument, and the empty one names none. Both must give the same exit
// code 0 as the rest, which shows that the settings are read before the argument is judged.
const char* const everyArgument[] = {"", "-install", "/uninstall", "-interactive", "-interactiveShutdown", "bogus"};

TEST(SettingsFailures, EndTheProgramWithExitCode0WhateverTheArgument) {
  // A blank before the colon is part of the key, so "javapath " is not "javapath" and sets
  // nothing. When both keys are absent, javapath is the one reported. A classpath of blanks only
  // counts as not given.
  struct Row {
    const char* name;
    const char* settings;  // nullptr: no settings file at all
    std::string message;
  } rows[] = {
      {"missing file", nullptr, "Unable to open file %s\n"},
      {"comments only", "# a comment: here\n\n   ; another: one\r\n", "javapath not specified in initialiation file\n"},
      {"no javapath", "classpath: C:\\a.jar\njavaexe: C:\\j.exe\n", "javapath not specified in initialiation file\n"},
      {"blank before colon", "javapath : C:\\jdk\nclasspath: C:\\a.jar\n",
       "javapath not specified in initialiation file\n"},
      {"no classpath", "javapath: C:\\jdk\nhomedir: C:\\\n", "classpath not specified in initialiation file\n"},
      {"neither", "unknown: value\n", "javapath not specified in initialiation file\n"},
      {"empty classpath", "javapath: C:\\jdk\nclasspath:   \n", "classpath not specified in initialiation file\n"},
  };
  for (const Row& row : rows) {
    HostCopy host("settings failure");
    if (row.settings) {
      ASSERT_TRUE(host.writeSettings(row.settings));
    }
    std::string message = row.message;
    // Only the missing-file message has a "%s", which becomes the full path of the settings file.
    // For the others find gives npos and the text stays as it is.
    size_t slot = message.find("%s");
    if (slot != std::string::npos) message.replace(slot, 2, host.ini);
    for (const char* argument : everyArgument) {
      ProcessResult r = host.run(argument, 10000);
      ASSERT_TRUE(r.started);
      EXPECT_FALSE(r.timedOut) << row.name << " / " << argument;
      EXPECT_EQ(0u, r.exitCode) << row.name << " / " << argument;
      EXPECT_EQ(asWritten(message), r.err) << row.name << " / " << argument;
      EXPECT_EQ("", r.out) << row.name << " / " << argument;
    }
    EXPECT_TRUE(host.standIn.record().empty()) << row.name;
  }
}

TEST(SettingsFailures, AValueThatDoesNotFitItsFieldIsRefusedNamingTheKey) {
  // "C:\" and 253 letters make 256 characters, already too many for these three keys. For
  // classpath 4096 is too many, while a later test gets 4095 through. The message names the key in
  // lower case even where the line spells it "JavaPath".
  struct Row {
    std::string line;
    const char* key;
  } rows[] = {
      {"javaexe: C:\\" + std::string(253, 'j') + "\n", "javaexe"},
      {"homedir: C:\\" + std::string(253, 'h') + "\n", "homedir"},
      {"JavaPath: C:\\" + std::string(253, 'p') + "\n", "javapath"},
      // Refused, however long, never cut.
      {"classpath: " + std::string(4096, 'c') + "\n", "classpath"},
      {"classpath: " + std::string(100000, 'c') + "\n", "classpath"},
  };
  for (const Row& row : rows) {
    HostCopy host("settings too long");
    ASSERT_TRUE(host.writeStandInSettings(row.line));
    for (const char* argument : {"", "-interactive", "-install"}) {
      ProcessResult r = host.run(argument, 10000);
      EXPECT_EQ(0u, r.exitCode) << row.key;
      EXPECT_EQ(asWritten("Value of " + std::string(row.key) + " in " + host.ini + " is too long\n"), r.err);
    }
    EXPECT_TRUE(host.standIn.record().empty());
  }
}

TEST(InvalidArguments, AreNamedOnStandardOutputWithExitCode1) {
  HostCopy host("invalid args");
  ASSERT_TRUE(host.writeStandInSettings());
  for (const char* argument : {"interactive", "--install", "-interActive2", "/bogus"}) {
    // A valid "-interactive" follows each bad argument, so this also shows that the first argument
    // alone decides and is the only one named in the message.
    ProcessResult r = host.run(std::string(argument) + " -interactive", 10000);
    EXPECT_EQ(1u, r.exitCode);
    EXPECT_EQ(asWritten("Invalid args: " + std::string(argument) + "\n"), r.out);
    EXPECT_EQ("", r.err);
  }
  EXPECT_TRUE(host.standIn.record().empty());
}

// Runs "-interactive" with a stand-in that ends at once; gives its record.
class SettingsRun : public ::testing::Test {
 protected:
  HostCopy host{"settings run"};
  void SetUp() override { ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n")); }
  // Tests call this several times, so the old record is cleared first; otherwise values of an
  // earlier run could satisfy the wait. A wrong exit code is only noted, but the result must be
  // asserted before the record is read: false means that "env-end" did not turn up within five
  // seconds.
  bool runWith(const std::string& settings) {
    host.standIn.clearRecord();
    EXPECT_TRUE(host.writeSettings(settings));
    ProcessResult r = host.run("-interactive");
    EXPECT_EQ(1u, r.exitCode) << r.err;
    return host.standIn.waitFor("env-end", 5000);
  }
  // The "=" is part of the comparison, so asking for "PATH" does not find "PATHEXT=.COM". The name
  // must match in case too. "<absent>" tells a missing variable from an empty one.
  std::string environmentValue(const std::string& name) {
    for (const std::string& entry : host.standIn.environment())
      if (entry.compare(0, name.size() + 1, name + "=") == 0) return entry.substr(name.size() + 1);
    return "<absent>";
  }
  std::string javaExeArgument() {
    std::string line = host.standIn.value("cmdline");
    size_t at = line.find("-javaexe \"");
    if (at == std::string::npos) return "<none>";
    // Skips the 10 characters of -javaexe, the blank and the opening quote, so that -javaexe
    // "C:\j.exe" gives C:\j.exe.
    at += 10;
    return line.substr(at, line.find('"', at) - at);
  }
};

TEST_F(SettingsRun, KeysInAnyCaseWithBlanksAroundTheValue) {
  // The two keys with a blank before their colon set nothing; the values come from the later
  // spellings without it. Blanks and tabs before a key and around a value are dropped.
  ASSERT_TRUE(runWith("  JavaPath:\t" + host.dir + "  \r\n\tJAVAEXE :C:\\ignored.exe\r\nCLASSPATH : no\r\nClassPath:" +
                      "  C:\\a.jar;D:\\b.jar  \r\nJavaExe: " + host.standIn.exePath() + "\r\nHOMEDIR:" + host.dir +
                      "\r\n"));
  EXPECT_EQ("C:\\a.jar;D:\\b.jar", environmentValue("CLASSPATH"));
  // Position 0 means that PATH starts with this text. The host adds a backslash and a semicolon to
  // the javapath value, so D:\jdk goes in front of the old PATH as "D:\jdk\;".
  EXPECT_EQ(0u, environmentValue("PATH").find(host.dir + "\\;"));
  EXPECT_EQ(host.standIn.exePath(), javaExeArgument());
  EXPECT_EQ(host.dir, host.standIn.value("cwd"));
}

TEST_F(SettingsRun, JavaExeWinsOverJavaPathInEitherOrder) {
  // The stand-in's directory holds a copy named java.exe: what "javapath"
  // would derive.
  ASSERT_TRUE(copyFileTo(host.standIn.exePath(), host.dir + "\\java.exe"));
  std::string javaPath = "javapath: " + host.dir + "\n";
  std::string javaExe = "javaexe: " + host.standIn.exePath() + "\n";
  std::string classPath = "classpath: C:\\a.jar\n";
  ASSERT_TRUE(runWith(javaExe + javaPath + classPath));
  EXPECT_EQ(host.standIn.exePath(), javaExeArgument());
  ASSERT_TRUE(runWith(javaPath + javaExe + classPath));
  EXPECT_EQ(host.standIn.exePath(), javaExeArgument());
  // Without "javaexe" the executable is derived from the first "javapath".
  ASSERT_TRUE(runWith(javaPath + "javapath: D:\\other\n" + classPath));
  EXPECT_EQ(host.dir + "\\java.exe", javaExeArgument());
  // PATH follows the last javapath line, although the executable above came from the first one.
  // The two are not kept in step.
  EXPECT_EQ(0u, environmentValue("PATH").find("D:\\other\\;"));
  // Later lines win; the class path keeps its drive letters and semicolons.
  ASSERT_TRUE(runWith(javaPath + "classpath: first\nclasspath: C:\\x.jar;D:\\y\\z.jar;E:\\w\n"));
  EXPECT_EQ("C:\\x.jar;D:\\y\\z.jar;E:\\w", environmentValue("CLASSPATH"));
}

TEST_F(SettingsRun, AnEmptyJavaPathIsALoneBackslash) {
  ASSERT_TRUE(runWith("javapath:\njavaexe: " + host.standIn.exePath() + "\nclasspath: C:\\a.jar\n"));
  // An empty javapath, unlike an empty classpath, is accepted: nothing plus the added backslash
  // and semicolon. The "C:\" behind them is the start of the inherited PATH, which this check
  // expects to begin on drive C.
  EXPECT_EQ(0u, environmentValue("PATH").find("\\;C:\\"));
}

// As Notepad saves it in UTF-8: a byte order mark, CR LF. A line is read
// whole: the tail of a long comment, once read as a line of its own, sets
// nothing.
TEST_F(SettingsRun, ANotepadFileIsReadLineByLineWhole) {
  // "# " and 4093 dashes are 4095 characters, just what fgets puts into a buffer of 4096. The next
  // piece then starts exactly at "javaexe:", which would pass for a setting if pieces were taken
  // for lines.
  std::string comment = "# " + std::string(4093, '-') + "javaexe: C:\\evil.exe";
  // The byte order mark must not become part of the first key, or javapath would be missing.
  ASSERT_TRUE(runWith("\xEF\xBB\xBFjavapath: C:\\nowhere\r\n" + comment + "\r\njavaexe: " + host.standIn.exePath() +
                      "\r\nclasspath: " + std::string(4095, 'c') + "\r\n"));
  EXPECT_EQ(host.standIn.exePath(), javaExeArgument());
  EXPECT_EQ(std::string(4095, 'c'), environmentValue("CLASSPATH"));
  EXPECT_EQ(0u, environmentValue("PATH").find("C:\\nowhere\\;"));
}

TEST_F(SettingsRun, ReadAsText) {
  // CR LF is a line end, a lone CR stays inside a line and 0x1A ends the file.
  ASSERT_TRUE(runWith("javapath: C:\\jdk\r\njavaexe: " + host.standIn.exePath() +
                      "\r\nclasspath: C:\\a\rb.jar\r\nhomedir: " + host.dir + "\x1a\r\nhomedir: D:\\gone\r\n"));
  EXPECT_EQ("C:\\a\rb.jar", environmentValue("CLASSPATH"));
  // The 0x1A also ends the first homedir line, which still counts. The second homedir lies behind
  // it and must not be seen.
  EXPECT_EQ(host.dir, host.standIn.value("cwd"));
  // A last line without a line end counts like any other.
  ASSERT_TRUE(runWith("javapath: C:\\jdk\njavaexe: " + host.standIn.exePath() + "\nclasspath: C:\\last.jar"));
  EXPECT_EQ("C:\\last.jar", environmentValue("CLASSPATH"));
}

TEST_F(SettingsRun, WithoutHomedirTheJavaProcessRunsInTheRootOfDriveC) {
  ASSERT_TRUE(runWith("javapath: C:\\jdk\njavaexe: " + host.standIn.exePath() + "\nclasspath: C:\\a.jar\n"));
  EXPECT_EQ("C:\\", host.standIn.value("cwd"));
}

// Wine sets these in every process it starts, moving them to the end of the
// block; they say nothing about the block the host made.
bool setByWine(const std::string& entry) {
  // "WINE" has no "=", so it covers every name that begins with it; the other two match one exact
  // name each.
  return entry.compare(0, 4, "WINE") == 0 || entry.compare(0, 11, "SystemRoot=") == 0 ||
         entry.compare(0, 12, "SystemDrive=") == 0;
}

std::vector<std::string> ownEnvironment() {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  // The block is a run of zero-terminated strings closed by an empty one: "A=1", "B=2", "" gives
  // two entries. They are copied because the block is freed below.
  for (const char* entry = block; *entry; entry += strlen(entry) + 1) entries.emplace_back(entry);
  FreeEnvironmentStringsA(block);
  return entries;
}

std::vector<std::string> withoutWines(const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& e : entries)
    if (!setByWine(e)) kept.push_back(e);
  return kept;
}

TEST_F(SettingsRun, TheJavaProcessGetsTheHostsEnvironmentWithClassPathFirstAndTheJavaDirectoryBeforePath) {
  // The host inherits this test's environment.
  ASSERT_TRUE(SetEnvironmentVariableA("CLASSPATH", "C:\\host\\old.jar"));
  ASSERT_TRUE(SetEnvironmentVariableA("ULVANE_LAST", "z=z"));
  char path[4096] = {};
  ASSERT_LT(0u, GetEnvironmentVariableA("PATH", path, sizeof path));
  // Taken after the two variables are set and before the host runs, so it lists what the host will
  // inherit, in the same order.
  std::vector<std::string> hostEntries = ownEnvironment();
  ASSERT_TRUE(runWith("javapath: D:\\jdk\\bin\njavaexe: " + host.standIn.exePath() + "\nclasspath: " +
                      sampleClassPath + "\n"));

  // The final comparison is by position: CLASSPATH leads, and everything else keeps the order it
  // had in the host.
  std::vector<std::string> expected = {std::string("CLASSPATH=") + sampleClassPath};
  for (const std::string& entry : hostEntries) {
    // Names starting with "=" are the hidden entries in which Windows keeps the current directory
    // of each drive; they are not expected in the new block. The old CLASSPATH is skipped because
    // the new one already stands in front.
    if (entry[0] == '=' || entry.compare(0, 10, "CLASSPATH=") == 0) continue;
    // PATH is changed where it stands, not moved.
    if (entry.compare(0, 5, "PATH=") == 0)
      expected.push_back(std::string("PATH=D:\\jdk\\bin\\;") + path);
    else
      expected.push_back(entry);
  }
  EXPECT_EQ(withoutWines(expected), withoutWines(host.standIn.environment()));

  // A host without PATH gives the Java directory alone, first.
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", nullptr));
  ASSERT_TRUE(runWith("javapath: D:\\jdk\\bin\njavaexe: " + host.standIn.exePath() + "\nclasspath: " +
                      sampleClassPath + "\n"));
  // Put back before the checks below, since a failing ASSERT leaves the test at once and later
  // tests need PATH.
  SetEnvironmentVariableA("PATH", path);
  std::vector<std::string> seen = host.standIn.environment();
  ASSERT_LE(2u, seen.size());
  // With no PATH to extend, the new entry comes even before CLASSPATH and has no semicolon after
  // its backslash.
  EXPECT_EQ("PATH=D:\\jdk\\bin\\", seen[0]);
  EXPECT_EQ(std::string("CLASSPATH=") + sampleClassPath, seen[1]);
}

}  // namespace
