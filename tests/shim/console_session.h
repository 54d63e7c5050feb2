// A console of the test's own, in which real console control events can be
// generated for child processes that share it.
#pragma once

#include <windows.h>

#include <string>

// Gives this process a console of its own (GenerateConsoleCtrlEvent needs one)
// and lets it survive the events it generates, without passing anything on to
// children: a handler routine is not inherited, while the "ignore Ctrl+C" flag
// would be, so that flag is cleared.
bool takeOwnConsole();
// Sends CTRL_C_EVENT to every process attached to this console.
bool sendCtrlC();
// True once a console event has reached this process's own handler.
bool ownHandlerReached(DWORD timeoutMs);

// A child process in this console (creation flags 0), its standard handles on
// NUL. Ended by force when the test is done with it.
class ConsoleChild {
 public:
  ConsoleChild() = default;
  ConsoleChild(const ConsoleChild&) = delete;
  ConsoleChild& operator=(const ConsoleChild&) = delete;
  ~ConsoleChild();

  bool start(const std::string& commandLine, const std::string& currentDirectory = "");
  HANDLE handle() const { return process_; }
  // True when the process has ended within the time, with its exit code.
  bool endsWithin(DWORD timeoutMs, DWORD* exitCode) const;

 private:
  HANDLE process_ = nullptr;
};
