// The real uninstaller's log (/LOG=) under Wine: what it says of a run with
// a file in use, a name behind a link and a user's file; that a log which
// cannot be written changes nothing; that one inside the installation
// directory, which the run removes, is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

// The log's lines without their time, each checked to begin with one
// ("YYYY-MM-DD hh:mm:ss.mmm ") and to end in CR LF.
std::vector<std::string> logLines(const std::string& path) {
  // A file that cannot be read gives an empty list, so callers must check for that before they
  // index. The checks in here are EXPECT because a gtest ASSERT cannot be used in a function that
  // returns a value.
  std::string text;
  std::vector<std::string> lines;
  if (!readFile(path, &text)) return lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    EXPECT_NE(std::string::npos, end) << "a line without CR LF";
    // Without this the next position would be computed from npos, and the loop would go wrong on a
    // last line that was cut short.
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    at = end + 2;
    EXPECT_GE(line.size(), 24u) << line;
    // The length is tested first, so a short line is never indexed past its end. The time takes 23
    // characters and its blank is the 24th, at index 23.
    bool timed = line.size() >= 24 && line[4] == '-' && line[7] == '-' && line[10] == ' ' && line[13] == ':' &&
                 line[16] == ':' && line[19] == '.' && line[23] == ' ';
    EXPECT_TRUE(timed) << line;
    // A line without a proper time is kept whole, so that it still shows up in later failures.
    lines.push_back(timed ? line.substr(24) : line);
  }
  return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// For lines whose end depends on the machine, such as the system's words for an error or the place
// of the script. A line shorter than the start does not match.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.compare(0, start.size(), start) == 0) return true;
  return false;
}

// The caller must put /S among the arguments itself; without it the run would wait at its boxes.
// If the run cannot start or does not end within a minute, 99 comes back, which none of the tests
// expects.
DWORD runSilent(const std::string& executable, const std::string& temporary, const std::string& arguments) {
  UninstallerRun run;
  DWORD exitCode = 99;
  EXPECT_TRUE(run.start(executable, temporary, arguments));
  EXPECT_TRUE(run.waitForExit(60000, &exitCode)) << "the silent run did not end";
  return exitCode;
}

const char smallInstall[] = "file\treadme.txt\nfile\tbin\\tool.exe\ndir\tbin\n";

// An ASSERT that fails in here leaves only this function. Callers therefore wrap the call in
// ASSERT_NO_FATAL_FAILURE, or they would go on with half an installation.
void installSmall(const std::string& directory, std::string* executable) {
  ASSERT_TRUE(installUninstaller(directory, smallInstall, executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(makeDirectories(directory + "\\bin"));
  ASSERT_TRUE(writeFile(directory + "\\bin\\tool.exe", "x"));
}

}  // namespace

TEST(RemovalLog, ASilentRunTellsWhatWentWhatStayedAndWhy) {
  std::string directory = freshDirectory("Ulvane install");
  std::string outside = freshDirectory("Ulvane link target");
  std::string temporary = freshDirectory("Ulvane temp");
  std::string logs = freshDirectory("Ulvane logs");
  // Each entry is there for one fate: readme.txt and data\listed.txt go, bin\held.jar is in use,
  // cache\notes.txt lies behind a link. Of the directories, bin waits for its held file, cache is
  // the link itself, and data keeps a file that is not listed.
  const std::string description =
      "file\treadme.txt\nfile\tbin\\held.jar\nfile\tcache\\notes.txt\nfile\tdata\\listed.txt\n"
      "dir\tbin\ndir\tcache\ndir\tdata\n";
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, description, &executable));
  ASSERT_TRUE(createUninstallKey(executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(makeDirectories(directory + "\\bin"));
  ASSERT_TRUE(writeFile(directory + "\\bin\\held.jar", "x"));
  ASSERT_TRUE(makeDirectories(directory + "\\data"));
  ASSERT_TRUE(writeFile(directory + "\\data\\listed.txt", "x"));
  // Not in the description, so it must survive and keep data from being removed. The end line does
  // not count such a directory as one that stayed, hence its "0 directories".
  ASSERT_TRUE(writeFile(directory + "\\data\\mine.txt", "the user's"));
  ASSERT_TRUE(writeFile(outside + "\\notes.txt", "someone else's"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\cache", outside));
  // Sharing for reading only refuses both deletion and renaming with error 32, a sharing
  // violation. The handle has to stay open until the run has ended, or the file would simply be
  // deleted.
  HANDLE held = CreateFileA((directory + "\\bin\\held.jar").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  // An existing log is appended to, never truncated.
  const std::string log = logs + "\\uninstall log.txt";
  ASSERT_TRUE(writeFile(log, "an earlier run\r\n"));

  // The link leaves names alone: exit code 2, though the held file is scheduled.
  EXPECT_EQ(2u, runSilent(executable, temporary, "/S /log=\"" + log + "\""));
  CloseHandle(held);
  std::string text;
  ASSERT_TRUE(readFile(log, &text));
  ASSERT_EQ(0u, text.find("an earlier run\r\n"));
  // The earlier line is 14 characters and CR LF, 16 in all. It carries no time, so it is taken off
  // before logLines, which expects one on each line.
  ASSERT_TRUE(writeFile(log, text.substr(16)));
  const std::vector<std::string> lines = logLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("start: " + executable + ", version 1.0.0", lines[0]);
  // The arguments are logged as they were given, with the quotes and the lower-case switch.
  EXPECT_EQ("arguments: /S /log=\"" + log + "\"", lines[1]);
  EXPECT_EQ(0u, lines[2].find("elevated: ")) << lines[2];
  EXPECT_EQ(0u, lines[3].find("Windows ")) << lines[3];
  const std::string d = directory;
  // The first five lines come in a fixed order, so they are checked by index; the fates after them
  // are looked up wherever they stand.
  EXPECT_EQ("uninstall data: 4 files, 0 group items, 3 directories; installation directory " + d + "\\", lines[4]);
  // The end line adds up as follows: cache\notes.txt and cache are the 2 names left alone,
  // held.jar and bin the 2 scheduled. The plain literals are wrapped in std::string because all
  // elements of a braced list in a range-for must have one type.
  for (const std::string& expected : {
           "file " + d + "\\readme.txt: removed",
           "file " + d + "\\cache\\notes.txt: left alone: reached through a link",
           "file " + d + "\\data\\listed.txt: removed",
           "directory " + d + "\\cache: left alone: a link",
           "directory " + d + "\\data: kept: it holds what stayed or files never listed",
           "directory " + d + "\\bin: scheduled for deletion at the next restart, after what is scheduled in it",
           std::string("service UlvaneServerManager: not registered"),
           std::string("uninstall key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                       "Ulvane: deleted, not there or another's"),
           std::string("end: exit code 2; stayed: 0 files, 2 names left alone, 0 directories; scheduled for the next "
                       "restart: 2"),
       })
    EXPECT_TRUE(hasLine(lines, expected)) << expected;
  // Held without delete sharing, it could not be renamed; the system's text says why.
  EXPECT_TRUE(hasLineStarting(lines, "file " + d + "\\bin\\held.jar: in use: scheduled for deletion at the next "
                                      "restart (error 32: "));
  EXPECT_TRUE(hasLineStarting(lines, "self-removal script: "));
  // The end line has to be the last one, after the line about the script.
  EXPECT_EQ(0u, lines.back().find("end: "));
  EXPECT_TRUE(waitForSelfRemoval(executable, windowsTemporaryDirectory(), selfRemovalTimeout));
}

TEST(RemovalLog, ALogThatCannotBeWrittenChangesNothing) {
  // Into a directory that does not exist, and through a link: neither is
  // written, and the run removes everything and exits with 0 all the same.
  std::string outside = freshDirectory("Ulvane link target");
  std::string logs = freshDirectory("Ulvane logs");
  ASSERT_TRUE(plantDirectoryLink(logs + "\\linked", outside));
  // The third name, CON, is the reserved name of the console device and not a file on disk.
  for (const std::string& log : {logs + "\\missing\\u.log", logs + "\\linked\\u.log", std::string("CON")}) {
    SCOPED_TRACE(log);
    // Each turn needs a new installation, since the run before it has removed its own.
    std::string directory = freshDirectory("Ulvane install");
    std::string temporary = freshDirectory("Ulvane temp");
    std::string executable;
    ASSERT_NO_FATAL_FAILURE(installSmall(directory, &executable));
    ASSERT_TRUE(createUninstallKey(executable));
    EXPECT_EQ(0u, runSilent(executable, temporary, "/LOG=" + log + " /S"));
    EXPECT_FALSE(pathExists(directory + "\\readme.txt"));
    EXPECT_FALSE(pathExists(directory + "\\bin"));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
    EXPECT_TRUE(waitForSelfRemoval(executable, windowsTemporaryDirectory(), selfRemovalTimeout));
    EXPECT_FALSE(pathExists(directory));
  }
  // The run must not create the missing directory to make room for its log.
  EXPECT_FALSE(pathExists(logs + "\\missing"));
  // Nothing was written through the link either: its target is still empty.
  EXPECT_EQ(0u, entryCount(outside));
}

TEST(RemovalLog, ALogInsideTheInstallationDirectoryIsRefusedAndTheBoxSaysSo) {
  std::string directory = freshDirectory("Ulvane install");
  std::string temporary = freshDirectory("Ulvane temp");
  std::string executable;
  ASSERT_NO_FATAL_FAILURE(installSmall(directory, &executable));
  // Spelt with a short form of the directory, and relative to nothing else.
  char shortForm[MAX_PATH] = {};
  // The short form can differ from the long path as text while naming the same directory, so
  // comparing the two strings would not be enough to recognise the log as lying inside.
  ASSERT_NE(0u, GetShortPathNameA(directory.c_str(), shortForm, sizeof shortForm));
  const std::string log = std::string(shortForm) + "\\bin\\u.log";
  UninstallerRun run;
  // Without /S the run is interactive, and the refusal is reported in its final box.
  ASSERT_TRUE(run.start(executable, temporary, "/LOG=" + log));
  ASSERT_TRUE(answerMessageBox("Confirm Uninstallation", "&Yes", boxTimeout));
  HWND finished = nullptr;
  ASSERT_TRUE(waitForWindow("Finished", boxTimeout, &finished));
  // Looked for while the success box is still up. Once the installation directory is gone, this
  // would hold whether or not a log had been written.
  EXPECT_FALSE(pathExists(log));
  std::string text;
  ASSERT_TRUE(answerMessageBox("Finished", "OK", boxTimeout, &text));
  // The box repeats the path as it was given, in its short form.
  EXPECT_EQ("Ulvane has been removed from the system.\n\nThe log " + log +
                " was not written: it would lie inside the installation directory, which is removed.",
            text);
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  // A refused log does not count as a failed removal: the exit code stays 0 and the directory
  // still goes.
  EXPECT_EQ(0u, exitCode);
  EXPECT_TRUE(waitForSelfRemoval(executable, windowsTemporaryDirectory(), selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}
