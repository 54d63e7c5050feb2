/*
 * Gives the test a console, starts children in it and sends them real Ctrl+C events.
 * takeOwnConsole has to come first: it creates the event that ownHandlerReached waits on, and
 * children started later attach to the new console. Windows runs the handler on a separate thread,
 * so that event is how the waiting test learns of the Ctrl+C.
 */
#include "console_session.h"

namespace {

HANDLE eventArrived = nullptr;

BOOL WINAPI keepTestAlive(DWORD) {
  SetEvent(eventArrived);
  return TRUE;
}

}  // namespace

bool takeOwnConsole() {
  FreeConsole();
  if (!AllocConsole()) return false;
  // Manual reset, so it stays set until the next call here; the reset keeps an earlier test's
  // Ctrl+C from counting.
  if (!eventArrived) eventArrived = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(eventArrived);
  return SetConsoleCtrlHandler(nullptr, FALSE) && SetConsoleCtrlHandler(keepTestAlive, TRUE);
}

bool sendCtrlC() { return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE; }

bool ownHandlerReached(DWORD timeoutMs) { return eventArrived && WaitForSingleObject(eventArrived, timeoutMs) == WAIT_OBJECT_0; }

ConsoleChild::~ConsoleChild() {
  if (!process_) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 5000);
  CloseHandle(process_);
}

bool ConsoleChild::start(const std::string& commandLine, const std::string& currentDirectory) {
  // The TRUE makes the NUL handle inheritable; without it the child could not use it.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                           0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi = {};
  std::string writable = commandLine;
  BOOL started = CreateProcessA(nullptr, &writable[0], nullptr, nullptr, TRUE, 0, nullptr,
                                currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &si, &pi);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return false;
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  return true;
}

bool ConsoleChild::endsWithin(DWORD timeoutMs, DWORD* exitCode) const {
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, exitCode);
  return true;
}
