// CPU that the uninstaller's self-removal script uses while it waits for an
// executable that is still running, over 10 s, in this one prefix, one run
// after the other. CPU is read from Linux for every process of the prefix,
// Wine's own and the short-lived ping children included (bench_report.h):
//  - idle: only the held executable, the prefix's own cost;
//  - bounded: the script that startSelfRemoval writes (a pause between tries);
//  - spinning: the same retry loop without a pause.
// The uninstaller is played by self_removal_helper.exe, copied as
// UlvaneUninstall.exe into a directory with a blank, "&" and "%" in its name.
// Prints BENCH lines; asserts nothing about them.
#include <windows.h>

#include <string>

#include "bench_report.h"
#include "test_support.h"

using namespace ulvane_bench;
using namespace ulvane_test;

namespace {

const char installDirectory[] = "C:\\bench & 100% dir";
const char executable[] = "C:\\bench & 100% dir\\UlvaneUninstall.exe";
const unsigned windowSeconds = 10;

enum class Run { idle, bounded, spinning };

// Started with standard handles on NUL, so that neither it nor the script it
// starts writes into the output that bench.sh reads.
HANDLE startQuiet(std::string commandLine) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi = {};
  BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

void waitUntilGone(const char* path, DWORD timeoutMs) {
  for (DWORD waited = 0; pathExists(path) && waited < timeoutMs; waited += 100) Sleep(100);
}

double measure(Run run) {
  if (!makeDirectories(installDirectory) || !copyFileTo(builtFile("self_removal_helper.exe"), executable)) return -1;
  // The helper lingers past the window, as the final message box would; it is
  // ended when the window is over.
  std::string helperLine = "\"" + std::string(executable) + "\" " + std::to_string((windowSeconds + 30) * 1000);
  if (run != Run::bounded) helperLine += " --no-script";
  HANDLE helper = startQuiet(helperLine);
  if (!helper) return -1;
  Sleep(2000);
  HANDLE spinner = nullptr;
  if (run == Run::spinning) {
    writeFile("C:\\spin.bat",
              "@echo off\r\n:loop\r\n"
              "del \"C:\\bench & 100%% dir\\UlvaneUninstall.exe\" >nul 2>nul\r\n"
              "if exist \"C:\\bench & 100%% dir\\UlvaneUninstall.exe\" goto loop\r\n");
    spinner = startQuiet("cmd /c C:\\spin.bat");
    Sleep(1000);
  }
  double cpu = cpuSecondsOver("*", windowSeconds);

  TerminateProcess(helper, 0);
  WaitForSingleObject(helper, 10000);
  CloseHandle(helper);
  if (spinner) {
    // The loop ends once the executable is free to go.
    if (WaitForSingleObject(spinner, 10000) != WAIT_OBJECT_0) TerminateProcess(spinner, 0);
    CloseHandle(spinner);
  }
  // The script removes the executable within a pause and then the directory;
  // the next run starts when it is done.
  if (run == Run::bounded) waitUntilGone(installDirectory, 15000);
  Sleep(1000);
  return cpu;
}

}  // namespace

int main() {
  double idle = measure(Run::idle);
  double bounded = measure(Run::bounded);
  double spinning = measure(Run::spinning);
  printFigure("self-removal script CPU while waiting 10 s (s), against the same loop without a pause", bounded,
              spinning, -1, 2);
  printFigure("self-removal script CPU while waiting 10 s (s), against the prefix idle", bounded, idle, -1, 2);
  return 0;
}
