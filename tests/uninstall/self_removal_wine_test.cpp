// The real self-removal script under Wine's command interpreter: a helper in an
// awkwardly named directory starts it for itself and exits. The script goes
// to the Windows directory's Temp; the cases of TMP's rule move that Temp
// aside first, or put a link or a file in its place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "removal_script.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

// The system's ping, as the uninstaller names it in the script.
std::string systemPing() {
  char system[MAX_PATH], ping[MAX_PATH + 16];
  UINT n = GetSystemDirectoryA(system, sizeof system);
  return n > 0 && n < sizeof system && systemProgramPath(system, "ping.exe", ping, sizeof ping) ? ping : "";
}

// Starts a program without handing it our handles, in `directory`, as a user
// who double-clicked the uninstaller would.
bool startIn(const std::string& commandLine, const std::string& directory, PROCESS_INFORMATION* pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  std::string writable = commandLine;
  return CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &si, pi);
}

std::string windowsDirectory() {
  char windows[MAX_PATH];
  UINT n = GetSystemWindowsDirectoryA(windows, sizeof windows);
  return n > 0 && n < sizeof windows ? windows : "";
}
std::string windowsTemp() { return windowsDirectory() + "\\Temp"; }

// The command lines of the processes that `parentId` started.
std::vector<std::string> childCommandLines(DWORD parentId) {
  std::vector<std::string> lines;
  for (DWORD child : childProcessIds(parentId)) lines.push_back(processCommandLine(child));
  return lines;
}

class SelfRemoval : public ::testing::Test {
 protected:
  // The Windows directory's Temp out of the way, so that TMP's rule applies.
  void moveWindowsTempAside() {
    ASSERT_TRUE(isDirectory(windowsTemp()));
    ASSERT_TRUE(MoveFileA(windowsTemp().c_str(), (windowsTemp() + " aside").c_str()));
    movedAside_ = true;
  }
  void TearDown() override {
    if (movedAside_) MoveFileA((windowsTemp() + " aside").c_str(), windowsTemp().c_str());
  }
  void SetUp() override {
    installDir = freshDirectory("Ulvane & 100% sure");
    ASSERT_FALSE(installDir.empty());
    installDir += "\\";
    exe = installDir + "UlvaneUninstall.exe";
    ASSERT_TRUE(copyFileTo(builtFile("self_removal_helper.exe"), exe));
  }

  // Starts the helper, which starts the script and lingers `lingerMs`.
  bool startHelper(DWORD lingerMs, PROCESS_INFORMATION* pi) {
    return startIn("\"" + exe + "\" " + std::to_string(lingerMs), installDir, pi);
  }
  static bool waitForExit(PROCESS_INFORMATION* pi) {
    bool exited = WaitForSingleObject(pi->hProcess, 30000) == WAIT_OBJECT_0;
    CloseHandle(pi->hThread);
    CloseHandle(pi->hProcess);
    return exited;
  }

  std::string installDir;
  std::string exe;

 private:
  bool movedAside_ = false;
};

TEST_F(SelfRemoval, TheScriptGoesToTheWindowsTempAndIsStartedByTheSystemInterpreterWithoutAutoRun) {
  std::string tmpDir = freshDirectory("Ulvane user temp");
  ASSERT_FALSE(tmpDir.empty());
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", tmpDir.c_str()));
  std::string script = windowsTemp() + "\\T20.bat";
  ASSERT_FALSE(pathExists(script));

  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(3000, &pi));
  ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(script); })) << script;
  // The helper's one child, the interpreter running the script, once its
  // command line can be read.
  std::vector<std::string> lines;
  waitUntil(Deadline(5000), [&] {
    lines = childCommandLines(pi.dwProcessId);
    return !lines.empty() && !lines[0].empty();
  });
  char system[MAX_PATH];
  ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
  EXPECT_EQ(std::vector<std::string>{"\"" + std::string(system) + "\\cmd.exe\" /d /c \"\"" + script + "\"\""}, lines);

  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(installDir); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(script); }));
  EXPECT_EQ(0u, entryCount(tmpDir)) << "nothing goes to TMP";
}

TEST_F(SelfRemoval, AScriptNamePlantedInTheWindowsTempIsLeftAloneAndNeverRun) {
  // Anyone may create files in the Temp: a T20.bat of someone else's, there
  // before, is neither rewritten nor run; the script takes the next suffix.
  std::string marker = freshDirectory("Ulvane marker") + "\\planted ran.txt";
  std::string planted = "@echo run>>\"" + marker + "\"\r\n";
  ASSERT_TRUE(writeFile(windowsTemp() + "\\T20.bat", planted));
  std::string script = windowsTemp() + "\\T21.bat";

  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(1500, &pi));
  ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(script); })) << script;
  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(script); }));
  std::string text;
  ASSERT_TRUE(readFile(windowsTemp() + "\\T20.bat", &text));
  EXPECT_EQ(planted, text);
  EXPECT_FALSE(pathExists(marker));
}

TEST_F(SelfRemoval, ATempThatIsAFileOrALinkLeavesTheScriptToTmp) {
  // The link comes last: removing it would reach its target under Wine.
  struct Case {
    const char* what;
    bool link;
  } cases[] = {{"a file", false}, {"a link to another directory", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string elsewhere = freshDirectory("Ulvane elsewhere");
    std::string tmpDir = freshDirectory("Ulvane user temp");
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", tmpDir.c_str()));
    ASSERT_TRUE(removeTree(windowsTemp()));
    if (c.link) {
      ASSERT_TRUE(plantDirectoryLink(windowsTemp(), elsewhere));
    } else {
      ASSERT_TRUE(writeFile(windowsTemp(), "not a directory"));
    }
    std::string dir = freshDirectory("Ulvane link case") + "\\";
    std::string helper = dir + "UlvaneUninstall.exe";
    ASSERT_TRUE(copyFileTo(builtFile("self_removal_helper.exe"), helper));
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(startIn("\"" + helper + "\" 1500", dir, &pi));
    EXPECT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(tmpDir + "\\T20.bat"); }));
    ASSERT_TRUE(waitForExit(&pi));
    EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(helper); }));
    EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(tmpDir + "\\T20.bat"); }));
    EXPECT_EQ(0u, entryCount(elsewhere)) << "nothing goes through the link";
    if (!c.link) {
      ASSERT_TRUE(DeleteFileA(windowsTemp().c_str()));
      ASSERT_TRUE(CreateDirectoryA(windowsTemp().c_str(), nullptr));
    }
  }
}

TEST_F(SelfRemoval, WaitsForTheProgramThenRemovesItTheEmptyDirectoryAndItself) {
  ASSERT_NO_FATAL_FAILURE(moveWindowsTempAside());
  // A quoted TMP, as set for a path with blanks, is used without its quotes.
  std::string tmpDir = freshDirectory("temp % & dir");
  ASSERT_FALSE(tmpDir.empty());
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", ("\"" + tmpDir + "\"").c_str()));
  std::string script = tmpDir + "\\T20.bat";

  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(3000, &pi));
  ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(script); })) << script;
  // The writer holds the new file without sharing until it is written whole.
  std::string text;
  ASSERT_TRUE(waitUntil(Deadline(5000), [&] { return readFile(script, &text); }));
  // Written in text mode: every line ends in CR LF.
  size_t lineFeeds = 0, lineEnds = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lineFeeds;
    if (i > 0 && text[i - 1] == '\r') ++lineEnds;
  }
  EXPECT_GT(lineFeeds, 5u);
  EXPECT_EQ(lineFeeds, lineEnds);

  // While the program runs, the script only loops: nothing is gone yet.
  Sleep(1500);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi.hProcess, 0));
  EXPECT_TRUE(pathExists(exe));
  EXPECT_TRUE(pathExists(script));
  EXPECT_TRUE(isDirectory(installDir));

  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(installDir); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(script); }));
  EXPECT_TRUE(isDirectory(tmpDir));
}

TEST_F(SelfRemoval, LeavesADirectoryThatStillHoldsAFile) {
  ASSERT_NO_FATAL_FAILURE(moveWindowsTempAside());
  // Without TMP the script goes to C:\ (this prefix has no C:\T2).
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", nullptr));
  std::string leftover = installDir + "notes.txt";
  ASSERT_TRUE(writeFile(leftover, "kept"));

  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(1500, &pi));
  EXPECT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists("C:\\T20.bat"); }));
  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists("C:\\T20.bat"); }));
  EXPECT_TRUE(isDirectory(installDir));
  EXPECT_TRUE(pathExists(leftover));
}

TEST_F(SelfRemoval, AnEmptyOrOverlongTmpLeadsToTheDriveRoot) {
  ASSERT_NO_FATAL_FAILURE(moveWindowsTempAside());
  // An empty TMP names nothing; one longer than any path cannot exist, and
  // neither can its unquoted form; so both fall back to C:\ (this prefix has
  // no C:\T2), as an unset one does.
  struct Case {
    const char* what;
    std::string tmp;
  } cases[] = {
      {"empty", ""},
      {"300 characters", "C:\\" + std::string(297, 't')},
      {"quoted, 400 characters", "\"C:\\" + std::string(396, 'q') + "\""},
      {"20,000 characters", "C:\\" + std::string(19997, 'l')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", c.tmp.c_str()));
    char probe[4];
    SetLastError(NO_ERROR);
    DWORD length = GetEnvironmentVariableA("TMP", probe, sizeof probe);
    ASSERT_NE(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError()) << "TMP is not set";
    ASSERT_EQ(c.tmp.empty() ? 0u : c.tmp.size() + 1, length);

    std::string dir = freshDirectory("Ulvane tmp case") + "\\";
    std::string helper = dir + "UlvaneUninstall.exe";
    ASSERT_TRUE(copyFileTo(builtFile("self_removal_helper.exe"), helper));
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(startIn("\"" + helper + "\" 1500", dir, &pi));
    EXPECT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists("C:\\T20.bat"); }));
    ASSERT_TRUE(waitForExit(&pi));
    EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(helper); }));
    EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists("C:\\T20.bat"); }));
    EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(dir); }));
  }
}

TEST_F(SelfRemoval, ATmpBelowADottedDirectoryKeepsItsScript) {
  ASSERT_NO_FATAL_FAILURE(moveWindowsTempAside());
  // A profile named first.last: cut at the path's last dot, the script would
  // become C:\john0.bat, outside TMP.
  std::string profile = freshDirectory("john.doe");
  ASSERT_FALSE(profile.empty());
  std::string tmpDir = profile + "\\AppData\\Local\\Temp";
  ASSERT_TRUE(makeDirectories(tmpDir));
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", tmpDir.c_str()));
  std::string script = tmpDir + "\\T20.bat";

  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(1500, &pi));
  EXPECT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(script); })) << script;
  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(installDir); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(script); }));
  EXPECT_FALSE(pathExists("C:\\john0.bat"));
  EXPECT_FALSE(pathExists(profile.substr(0, profile.find('.')) + "0.bat"));
}

// A ping.bat that an ordinary user planted, which leaves a marker when run.
struct PlantedPing {
  std::string path;
  std::string marker;
  bool plant(const std::string& directory, const std::string& markerPath) {
    path = directory + "\\ping.bat";
    marker = markerPath;
    return writeFile(path, "@echo run>>\"" + marker + "\"\r\n");
  }
  ~PlantedPing() {
    if (!path.empty()) DeleteFileA(path.c_str());
  }
};

// Runs a script of one try that pauses with `ping` (as given) and waits for
// `marker`. A batch file started by a batch file without "call" never
// returns to it, so the script ends there and is deleted here.
bool markedByOneTryScript(const std::string& directory, const std::string& ping, const std::string& marker) {
  std::string script = directory + "\\one try.bat";
  std::string locked = directory + "\\locked.exe";
  if (!writeFile(locked, "MZ") || !SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY)) return false;
  char text[4096];
  const RemovalScriptWait wait = {1, 1, 1};
  if (!formatRemovalScript(locked.c_str(), (directory + "\\kept\\").c_str(), script.c_str(), ping.c_str(), wait,
                           text, sizeof text) ||
      !writeFile(script, text))
    return false;
  // Started on drive C:, as the uninstaller is: the script's "cd \\" then
  // goes to C:\\.
  char previous[MAX_PATH];
  if (!GetCurrentDirectoryA(sizeof previous, previous) || !SetCurrentDirectoryA(directory.c_str())) return false;
  bool started = WinExec(("\"" + script + "\"").c_str(), SW_HIDE) > 31;
  SetCurrentDirectoryA(previous);
  if (!started) return false;
  bool marked = waitUntil(Deadline(20000), [&] { return pathExists(marker); });
  waitUntil(Deadline(5000), [&] { return !pathExists(script); });
  DeleteFileA(script.c_str());
  return marked;
}

TEST_F(SelfRemoval, APlantedPingInTheDriveRootOrOnPathIsNeverRun) {
  ASSERT_NO_FATAL_FAILURE(moveWindowsTempAside());
  std::string area = freshDirectory("Ulvane planted ping");
  ASSERT_FALSE(area.empty());
  std::string onPath = area + "\\user bin";
  ASSERT_TRUE(makeDirectories(onPath));
  char oldPath[32768];
  DWORD n = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
  ASSERT_TRUE(n > 0 && n < sizeof oldPath);
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", (onPath + ";" + oldPath).c_str()));
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", area.c_str()));
  PlantedPing early, root;
  ASSERT_TRUE(early.plant(onPath, area + "\\ran from PATH.txt"));

  // Both plants work here: a bare "ping" runs the one on PATH, and with the
  // one in the root, that one (the script runs in the drive's root).
  ASSERT_TRUE(markedByOneTryScript(area, "ping", early.marker)) << "the planted ping on PATH was not found";
  ASSERT_TRUE(root.plant("C:", area + "\\ran from the root.txt"));
  ASSERT_TRUE(markedByOneTryScript(area, "ping", root.marker)) << "the planted ping in C:\\ was not found";
  ASSERT_TRUE(DeleteFileA(early.marker.c_str()) && DeleteFileA(root.marker.c_str()));

  // The uninstaller's script, waiting through several pauses.
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(startHelper(4000, &pi));
  ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return pathExists(area + "\\T20.bat"); }));
  ASSERT_TRUE(waitForExit(&pi));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(exe); }));
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] { return !pathExists(area + "\\T20.bat"); }));
  EXPECT_FALSE(pathExists(early.marker));
  EXPECT_FALSE(pathExists(root.marker));
  SetEnvironmentVariableA("PATH", oldPath);
}

TEST_F(SelfRemoval, GivesUpOnAnExecutableThatCannotBeDeleted) {
  // A read-only file cannot be deleted by "del"; with a wait of two rounds of
  // two one-second tries the script ends on its own and removes only itself.
  std::string tmpDir = freshDirectory("short wait");
  std::string script = tmpDir + "\\T20.bat";
  std::string locked = installDir + "locked.exe";
  ASSERT_TRUE(writeFile(locked, "MZ"));
  ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  char text[4096];
  const RemovalScriptWait wait = {1, 2, 2};
  ASSERT_TRUE(formatRemovalScript(locked.c_str(), installDir.c_str(), script.c_str(), systemPing().c_str(), wait, text,
                                  sizeof text));
  FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_TRUE(file != nullptr);
  std::fputs(text, file);
  std::fclose(file);

  DWORD started = GetTickCount();
  ASSERT_GT(WinExec(("\"" + script + "\"").c_str(), SW_HIDE), 31u);
  Sleep(1000);
  EXPECT_TRUE(pathExists(script)) << "the script did not wait";
  ASSERT_TRUE(waitUntil(Deadline(60000), [&] { return !pathExists(script); }));
  std::printf("the script gave up after %lu ms (4 pauses of about 1 s)\n",
              static_cast<unsigned long>(GetTickCount() - started));
  EXPECT_TRUE(pathExists(locked));
}

}  // namespace
