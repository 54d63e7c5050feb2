// Helpers for the tests that run the real binaries under Wine: the one wait
// of every polling test, files, child processes with captured output, shell
// scripts on the Linux side, the Service Control Manager, the stand-in server
// manager and message boxes. Nothing here imitates Windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ulvane_test {

// The service the host registers and runs as.
const char* const hostServiceName = "UlvaneServerManager";
// The controls it accepts: STOP and SHUTDOWN before Vista, PRESHUTDOWN too
// from Vista on.
const DWORD acceptsStopShutdown = 5;
const DWORD acceptsStopShutdownPreshutdown = 0x105;
// What the host accepts on the Windows that this prefix reports (to the test
// program, and so to a host that has no version of its own set).
DWORD acceptedControlsHere();
// Makes this prefix report `version` ("win2k", "win10", ...) to programs
// named `exeName`, services included; for programs started afterwards.
bool setWindowsVersionFor(const char* exeName, const char* version);

// The moment a wait gives up: `ms` milliseconds after it is made, by the
// clock, so that the time the tests take counts as well as the sleeps.
class Deadline {
 public:
  explicit Deadline(DWORD ms) : start_(GetTickCount()), ms_(ms) {}
  bool passed() const { return GetTickCount() - start_ > ms_; }

 private:
  DWORD start_;
  DWORD ms_;
};

// Tests `condition` every 20 ms until it holds (true) or the deadline has
// passed (false). The last test comes after the deadline, so a condition
// that comes true as the time runs out is still seen. Every polling wait of
// the tests is this one.
bool waitUntil(const Deadline& deadline, const std::function<bool()>& condition);

// Built files, by name: the deliverables and the test helpers of this tree.
std::string builtFile(const char* name);
// "/a/b" (a Linux path) as Wine sees it: "Z:\a\b".
std::string winPath(const std::string& unixPath);

bool writeFile(const std::string& path, const std::string& bytes);
bool readFile(const std::string& path, std::string* bytes);
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
bool makeDirectories(const std::string& path);
bool copyFileTo(const std::string& from, const std::string& to);
bool removeTree(const std::string& path);
// A new empty directory below C:\ whose name starts with `stem` (blanks allowed).
std::string freshDirectory(const std::string& stem);

// The system's text for an error code as FormatMessageA gives it with its
// inserts left as they stand (with its CR LF), or "Unknown Error". Read from
// the system's message table itself, not through FormatMessageA, so that it
// can tell a wrong call of it.
std::string systemText(DWORD code);

struct ProcessResult {
  bool started = false;
  bool timedOut = false;
  DWORD exitCode = 0;
  DWORD processId = 0;
  std::string out;
  std::string err;
};
// Runs a command line with stdout and stderr captured apart; kills it on time-out.
ProcessResult runProcess(const std::string& commandLine, const std::string& currentDirectory = "",
                         DWORD timeoutMs = 30000);
// The same with `input` as its standard input (a pipe that ends after it).
ProcessResult runProcessWithInput(const std::string& commandLine, const std::string& currentDirectory,
                                  const std::string& input, DWORD timeoutMs = 30000);

// The Linux side, as the cases that change what Wine sees use it (a drive
// of their own): the prefix this case runs in (WINEPREFIX), empty when
// there is none.
std::string winePrefix();
// Runs `script` with /bin/sh outside Wine, through the files `unixBase`.sh
// and `unixBase`.status (a Linux path, blanks allowed, no quote), which it
// removes again; gives the script's exit status, or -1 when it did not start
// or did not end within `timeoutMs`.
int runUnixScript(const std::string& unixBase, const std::string& script, DWORD timeoutMs = 20000);

bool processAlive(DWORD processId);
// Every thread of the process suspended (or resumed); false when one could
// not be, or it has none.
bool suspendThreadsOf(DWORD processId, bool suspend);
// The ids of the running processes that `parentId` started.
std::vector<DWORD> childProcessIds(DWORD parentId);
// The command line a running process was started with, as it holds it in its
// own memory (read from its process environment block); empty when it
// cannot be read.
std::string processCommandLine(DWORD processId);
// Waits for a process to end; gives its exit code.
bool waitForProcessExit(DWORD processId, DWORD timeoutMs, DWORD* exitCode = nullptr);
void killProcess(DWORD processId);

// Service Control Manager of this prefix.
bool createService(const char* name, const std::string& quotedBinaryPath, DWORD startType = SERVICE_DEMAND_START);
bool deleteService(const char* name);
bool startService(const char* name);
bool controlService(const char* name, DWORD control, SERVICE_STATUS* status, DWORD* error = nullptr);
bool queryService(const char* name, SERVICE_STATUS* status, DWORD* processId = nullptr);
bool waitForServiceState(const char* name, DWORD state, DWORD timeoutMs, SERVICE_STATUS* last = nullptr);

// The stand-in server manager, copied into a directory of the test's (as
// `exeName`: bin\java.exe of a Java runtime made by a test is "java.exe").
class StandIn {
 public:
  explicit StandIn(const std::string& directory, const char* exeName = "stand_in_server.exe");
  const std::string& exePath() const { return exe_; }
  bool setBehaviour(const std::string& lines);  // the whole behaviour file
  std::vector<std::string> record() const;      // lines of the record so far
  // Waits until the record has a line that starts with `prefix`; gives the rest.
  bool waitFor(const std::string& prefix, DWORD timeoutMs, std::string* rest = nullptr) const;
  std::string stdinBytes() const;               // every byte read, in order
  std::vector<std::string> environment() const; // env= lines, in order
  std::vector<std::string> arguments() const;   // argv= lines: its C runtime's argv
  std::string value(const std::string& key) const;  // the last "key=" line's value
  bool clearRecord();
  // Waits until the stand-in has started and opens its process, from its
  // "pid=" line, for waiting and for its exit code; null when it does not
  // start in time. The caller closes the handle.
  HANDLE openProcess(DWORD timeoutMs) const;

 private:
  std::string dir_;
  std::string exe_;
};

// Message boxes, as a user sees them: finds the top-level window with this
// caption, gives its text, and presses the button with this text ("&Yes",
// "&No", "OK").
bool waitForWindow(const char* caption, DWORD timeoutMs, HWND* window);
std::string messageBoxText(HWND box);
bool pressButton(HWND box, const char* buttonText);
bool answerMessageBox(const char* caption, const char* buttonText, DWORD timeoutMs, std::string* text = nullptr);

// Ends the keeper's Program Manager DDE server (for tests without one).
bool stopDdeKeeper(DWORD timeoutMs);

// The test's own Program Manager client, for setting up groups the way an
// installer would: sends one execute command; true when it was accepted.
bool programManagerExecute(const char* command);
// The folder in which the shell keeps the program group `name` of this user.
std::string programGroupFolder(const char* name);

}  // namespace ulvane_test
