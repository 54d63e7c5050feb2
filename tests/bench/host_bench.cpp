// Benchmark of UlvaneWinservice under the real Service Control Manager, with
// baselines measured the same way in the same run:
//  - start: SCM start request -> stand-in server manager running, against a bare
//    launcher process that only calls CreateProcessA on the same stand-in;
//  - stop: STOP control -> STOPPED reported, with a stand-in that obeys at once;
//  - memory: the host's peak working set against a minimal program that waits;
//  - CPU: what the host uses while the server runs idle for 10 s.
// Prints figures; asserts nothing about them.
#include "test_support.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ulvane_test;

namespace {

const char* serviceName = "UlvaneServerManager";
const int rounds = 5;

double nowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Polls the stand-in's record; a 1 ms poll bounds the error of both figures alike.
bool waitStarted(const StandIn& standIn) {
  for (int i = 0; i < 20000; ++i) {
    for (const std::string& line : standIn.record())
      if (line == "started") return true;
    Sleep(1);
  }
  return false;
}

double bareLaunch(StandIn& standIn) {
  standIn.clearRecord();
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  CreatePipe(&readEnd, &writeEnd, &sa, 16);
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = readEnd;
  PROCESS_INFORMATION pi = {};
  std::string launcher = builtFile("bare_launcher.exe");
  std::string commandLine = "\"" + launcher + "\" \"" + standIn.exePath() + "\"";
  double t0 = nowMs();
  if (!CreateProcessA(launcher.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  bool ok = waitStarted(standIn);
  double elapsed = nowMs() - t0;
  DWORD written = 0;
  WriteFile(writeEnd, "x", 1, &written, nullptr);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(readEnd);
  CloseHandle(writeEnd);
  return ok ? elapsed : -1;
}

struct ProcessFigures {
  double cpuMs;
  SIZE_T peakWorkingSet;
};

double cpuMsOf(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  ULARGE_INTEGER k, u;
  k.LowPart = kernel.dwLowDateTime;
  k.HighPart = kernel.dwHighDateTime;
  u.LowPart = user.dwLowDateTime;
  u.HighPart = user.dwHighDateTime;
  return static_cast<double>(k.QuadPart + u.QuadPart) / 10000.0;
}

SIZE_T peakOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

// CPU over an idle window and the peak working set of a running process.
ProcessFigures idleFigures(DWORD processId, DWORD idleMs) {
  ProcessFigures f = {-1, 0};
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!p) return f;
  double before = cpuMsOf(p);
  Sleep(idleMs);
  f.cpuMs = cpuMsOf(p) - before;
  f.peakWorkingSet = peakOf(p);
  CloseHandle(p);
  return f;
}

}  // namespace

int main() {
  std::string dir = "C:\\Ulvane Bench";
  makeDirectories(dir);
  std::string host = dir + "\\UlvaneWinservice.exe";
  if (!copyFileTo(builtFile("UlvaneWinservice.exe"), host)) {
    printf("UlvaneWinservice.exe is not built\n");
    return 1;
  }
  StandIn standIn(dir);
  standIn.setBehaviour("stdin=obey\n");
  writeFile(dir + "\\UlvaneWinservice.ini", "javapath: C:\\java\\bin\njavaexe: " + standIn.exePath() +
                                                "\nclasspath: C:\\Ulvane Bench\\ulvane.jar\nhomedir: " + dir + "\n");
  if (!createService(serviceName, "\"" + host + "\"")) {
    printf("CreateServiceA failed: %s", systemText(GetLastError()).c_str());
    return 1;
  }

  std::vector<double> bare, start, stop;
  ProcessFigures hostFigures = {-1, 0};
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(bareLaunch(standIn));

    standIn.clearRecord();
    double t0 = nowMs();
    if (!startService(serviceName)) {
      printf("StartServiceA failed: %s", systemText(GetLastError()).c_str());
      return 1;
    }
    bool up = waitStarted(standIn);
    start.push_back(up ? nowMs() - t0 : -1);
    waitForServiceState(serviceName, SERVICE_RUNNING, 10000);
    if (round == 0) {
      SERVICE_STATUS s;
      DWORD pid = 0;
      queryService(serviceName, &s, &pid);
      hostFigures = idleFigures(pid, 10000);
    }
    double t1 = nowMs();
    controlService(serviceName, SERVICE_CONTROL_STOP, nullptr);
    bool down = waitForServiceState(serviceName, SERVICE_STOPPED, 30000);
    stop.push_back(down ? nowMs() - t1 : -1);
  }

  // The baseline for memory: a program that only waits on a handle.
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string waiter = builtFile("minimal_waiter.exe");
  std::string waiterLine = "\"" + waiter + "\"";
  ProcessFigures waiterFigures = {-1, 0};
  if (CreateProcessA(waiter.c_str(), &waiterLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Sleep(1000);
    waiterFigures = idleFigures(pi.dwProcessId, 10000);
    TerminateProcess(pi.hProcess, 0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  deleteService(serviceName);

  printf("%-44s %12s %12s\n", "figure (median of 5 where timed)", "host", "baseline");
  printf("%-44s %10.1f ms %10.1f ms\n", "start request -> server manager running", median(start), median(bare));
  printf("%-44s %10.1f ms %12s\n", "STOP -> STOPPED (server obeys at once)", median(stop), "-");
  printf("%-44s %9lu KiB %9lu KiB\n", "peak working set", static_cast<unsigned long>(hostFigures.peakWorkingSet / 1024),
         static_cast<unsigned long>(waiterFigures.peakWorkingSet / 1024));
  printf("%-44s %10.1f ms %10.1f ms\n", "CPU used while idle for 10 s", hostFigures.cpuMs, waiterFigures.cpuMs);
  return 0;
}
