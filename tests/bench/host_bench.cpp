// Benchmark of UlvaneWinservice under the real Service Control Manager, each
// baseline measured the same way in the same run (rounds interleaved, medians
// of nine: under Wine a single process start varies by a factor of two or
// three, so five rounds leave the median to chance):
//  - start request -> stand-in server manager running, against a minimal
//    service (minimal_service.cpp) installed and started through the same
//    Service Control Manager, and against a bare launcher process that only
//    calls CreateProcessA on the same stand-in;
//  - STOP -> STOPPED, with a stand-in that obeys at once;
//  - STOP -> the service's process gone, the same stop, against the minimal
//    service's;
//  - peak working set, against a minimal program that waits on a handle;
//  - CPU while the server runs idle for 10 s, against the same waiting program;
//  - 50 MiB printed by the stand-in through the host into the service log
//    (the stand-in's own time for its writes), against the least that a host
//    keeping the output can do (a minimal relay: an anonymous pipe of the
//    host's size, copied by one thread into a file in 64 KiB reads), and
//    against the same bytes written by the stand-in to a file of its own (no
//    pipe at all); and the host's peak working set after that output.
// Prints BENCH lines (bench_report.h); asserts nothing about them.
//   host_bench          every figure
//   host_bench output   only the output figures (a quicker run while tuning)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_report.h"
#include "test_support.h"

using namespace ulvane_bench;
using namespace ulvane_test;

namespace {

const char* const hostService = hostServiceName;
const char minimalService[] = "UlvaneMinimalService";
const int rounds = 9;
const unsigned idleSeconds = 10;
const int printRounds = 5;
const char printedBytes[] = "52428800";  // 50 MiB
// The host's output pipe holds as much (host/java_process.cpp).
const DWORD relayPipeBytes = 64 * 1024;

// Polls the stand-in's record; a 1 ms poll bounds the error of every start
// figure alike.
bool waitStarted(const StandIn& standIn) {
  for (int i = 0; i < 20000; ++i) {
    for (const std::string& line : standIn.record())
      if (line == "started") return true;
    Sleep(1);
  }
  return false;
}

// Start request -> stand-in running, for a service; -1 when it did not start.
double serviceStart(const char* name, StandIn& standIn) {
  standIn.clearRecord();
  double t0 = nowMs();
  if (!startService(name)) return -1;
  bool up = waitStarted(standIn);
  double elapsed = nowMs() - t0;
  return up && waitForServiceState(name, SERVICE_RUNNING, 10000) ? elapsed : -1;
}

struct StopFigures {
  double stopped = -1;  // STOP -> STOPPED
  double gone = -1;     // STOP -> the service's process gone
};

// A stop, STOPPED polled every millisecond, then the service's process waited
// for; -1 for what did not come.
StopFigures serviceStop(const char* name) {
  StopFigures f;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_STOP | SERVICE_QUERY_STATUS) : nullptr;
  SERVICE_STATUS_PROCESS before = {};
  DWORD size = 0;
  HANDLE process = nullptr;
  if (service && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&before),
                                      sizeof before, &size))
    process = OpenProcess(SYNCHRONIZE, FALSE, before.dwProcessId);
  if (process) {
    SERVICE_STATUS status = {};
    double t0 = nowMs();
    if (ControlService(service, SERVICE_CONTROL_STOP, &status)) {
      for (int i = 0; i < 30000; ++i) {
        if (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED) {
          f.stopped = nowMs() - t0;
          break;
        }
        Sleep(1);
      }
      // Past the host's longest linger.
      if (WaitForSingleObject(process, 40000) == WAIT_OBJECT_0) f.gone = nowMs() - t0;
    }
    CloseHandle(process);
  }
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return f;
}

double bareLaunch(StandIn& standIn) {
  standIn.clearRecord();
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 16)) return -1;
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = readEnd;
  PROCESS_INFORMATION pi = {};
  std::string launcher = builtFile("bare_launcher.exe");
  std::string commandLine = "\"" + launcher + "\" \"" + standIn.exePath() + "\"";
  double t0 = nowMs();
  bool ok = CreateProcessA(launcher.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ok = ok && waitStarted(standIn);
  double elapsed = nowMs() - t0;
  DWORD written = 0;
  WriteFile(writeEnd, "x", 1, &written, nullptr);
  if (pi.hProcess) {
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(readEnd);
  CloseHandle(writeEnd);
  return ok ? elapsed : -1;
}

struct IdleFigures {
  double cpuSeconds = -1;
  double peakKiB = -1;
};

// CPU over an idle window, read from Linux, and the peak working set.
double peakWorkingSetKiB(DWORD processId) {
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!p) return -1;
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  double kib = GetProcessMemoryInfo(p, &counters, sizeof counters) ? counters.PeakWorkingSetSize / 1024.0 : -1;
  CloseHandle(p);
  return kib;
}

IdleFigures idleFigures(DWORD processId, const char* imageName) {
  IdleFigures f;
  f.cpuSeconds = cpuSecondsOver(imageName, idleSeconds);
  f.peakKiB = peakWorkingSetKiB(processId);
  return f;
}

IdleFigures waiterFigures() {
  IdleFigures f;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string waiter = builtFile("minimal_waiter.exe");
  std::string commandLine = "\"" + waiter + "\"";
  if (!CreateProcessA(waiter.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return f;
  Sleep(1000);
  f = idleFigures(pi.dwProcessId, "minimal_waiter.exe");
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return f;
}

// The stand-in's own time for its print-bytes writes ("printed=N ms=T ...").
double printedMs(const StandIn& standIn) {
  std::string rest;
  if (!standIn.waitFor("printed=", 300000, &rest)) return -1;
  size_t at = rest.find("ms=");
  return at == std::string::npos ? -1 : atof(rest.c_str() + at + 3);
}

// Through the host into its log, in a service run; the host's peak working
// set afterwards into `peakKiB` when asked.
double printThroughHost(StandIn& standIn, double* peakKiB) {
  standIn.setBehaviour(std::string("print-bytes=") + printedBytes + "\nstdin=obey\n");
  standIn.clearRecord();
  if (!startService(hostService)) return -1;
  double ms = printedMs(standIn);
  if (peakKiB) {
    SERVICE_STATUS s;
    DWORD pid = 0;
    queryService(hostService, &s, &pid);
    *peakKiB = peakWorkingSetKiB(pid);
  }
  serviceStop(hostService);
  return ms;
}

// The same bytes, written by the stand-in to a file of its own.
double printToFile(StandIn& standIn, const std::string& dir) {
  standIn.setBehaviour(std::string("print-bytes=") + printedBytes + "\nprint-to=bench-output.txt\nlifetime-ms=0\n");
  standIn.clearRecord();
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string commandLine = "\"" + standIn.exePath() + "\"";
  if (!CreateProcessA(standIn.exePath().c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return -1;
  double ms = printedMs(standIn);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  DeleteFileA((dir + "\\bench-output.txt").c_str());
  return ms;
}

// The relay's one thread: copies the pipe into the file until every writer
// has closed its end.
struct Relay {
  HANDLE readEnd;
  HANDLE file;
  char buffer[64 * 1024];
};

DWORD WINAPI relayThread(LPVOID parameter) {
  Relay* relay = static_cast<Relay*>(parameter);
  DWORD got = 0, written = 0;
  while (ReadFile(relay->readEnd, relay->buffer, sizeof relay->buffer, &got, nullptr) && got)
    WriteFile(relay->file, relay->buffer, got, &written, nullptr);
  return 0;
}

// The same bytes, through the minimal relay into a file.
double printThroughRelay(StandIn& standIn, const std::string& dir) {
  standIn.setBehaviour(std::string("print-bytes=") + printedBytes + "\nlifetime-ms=0\n");
  standIn.clearRecord();
  const std::string path = dir + "\\bench-relay.txt";
  static Relay relay;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  relay.readEnd = nullptr;
  relay.file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (relay.file == INVALID_HANDLE_VALUE) return -1;
  if (!CreatePipe(&relay.readEnd, &writeEnd, &inheritable, relayPipeBytes)) {
    CloseHandle(relay.file);
    return -1;
  }
  SetHandleInformation(relay.readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE thread = CreateThread(nullptr, 0, relayThread, &relay, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi = {};
  std::string commandLine = "\"" + standIn.exePath() + "\"";
  bool started = thread && CreateProcessA(standIn.exePath().c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &si, &pi);
  // The stand-in holds the only write end from now on: the thread ends with it.
  CloseHandle(writeEnd);
  double ms = started ? printedMs(standIn) : -1;
  if (started) {
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  if (thread) {
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
  }
  CloseHandle(relay.readEnd);
  CloseHandle(relay.file);
  DeleteFileA(path.c_str());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputOnly = argc > 1 && strcmp(argv[1], "output") == 0;
  std::string dir = "C:\\Ulvane Bench";
  makeDirectories(dir);
  std::string host = dir + "\\UlvaneWinservice.exe";
  std::string minimal = dir + "\\minimal_service.exe";
  if (!copyFileTo(builtFile("UlvaneWinservice.exe"), host) || !copyFileTo(builtFile("minimal_service.exe"), minimal)) {
    printf("UlvaneWinservice.exe or minimal_service.exe is not built\n");
    return 1;
  }
  StandIn standIn(dir);
  standIn.setBehaviour("stdin=obey\n");
  writeFile(dir + "\\UlvaneWinservice.ini", "javapath: C:\\java\\bin\njavaexe: " + standIn.exePath() +
                                                "\nclasspath: C:\\Ulvane Bench\\ulvane.jar\nhomedir: " + dir + "\n");
  if (!createService(hostService, "\"" + host + "\"") ||
      !createService(minimalService, "\"" + minimal + "\" \"" + standIn.exePath() + "\"")) {
    printf("CreateServiceA failed: %s", systemText(GetLastError()).c_str());
    return 1;
  }

  std::vector<double> hostStart, minimalStart, bareStart, hostStop, hostGone, minimalGone;
  IdleFigures hostIdle;
  double minimalPeakKiB = -1;
  for (int round = 0; round < (outputOnly ? 0 : rounds); ++round) {
    // Each round in another order, so that no column always comes first.
    for (int step = 0; step < 3; ++step) {
      switch ((round + step) % 3) {
        case 0: {
          double start = serviceStart(hostService, standIn);
          hostStart.push_back(start);
          if (start < 0) break;
          if (round == 0) {
            SERVICE_STATUS s;
            DWORD pid = 0;
            queryService(hostService, &s, &pid);
            hostIdle = idleFigures(pid, "UlvaneWinservice.exe");
          }
          StopFigures stop = serviceStop(hostService);
          hostStop.push_back(stop.stopped);
          hostGone.push_back(stop.gone);
          break;
        }
        case 1:
          minimalStart.push_back(serviceStart(minimalService, standIn));
          if (round == 0) {
            // Like the host's, read while its server manager runs, after the
            // same 10 s.
            SERVICE_STATUS s;
            DWORD pid = 0;
            queryService(minimalService, &s, &pid);
            Sleep(idleSeconds * 1000);
            minimalPeakKiB = peakWorkingSetKiB(pid);
          }
          minimalGone.push_back(serviceStop(minimalService).gone);
          break;
        case 2:
          bareStart.push_back(bareLaunch(standIn));
          break;
      }
    }
  }
  std::vector<double> throughHost, throughRelay, toFile;
  double printingPeakKiB = -1;
  for (int round = 0; round < printRounds; ++round) {
    toFile.push_back(printToFile(standIn, dir));
    throughRelay.push_back(printThroughRelay(standIn, dir));
    throughHost.push_back(printThroughHost(standIn, round == printRounds - 1 ? &printingPeakKiB : nullptr));
  }
  auto printOutputFigures = [&] {
    printFigure("50 MiB of server output through the host into its log (ms), against a minimal relay",
                median(throughHost), median(throughRelay), 1.1, 1);
    printFigure("50 MiB of server output through the host into its log (ms), against the server writing a file",
                median(throughHost), median(toFile), 1.5, 1);
  };
  if (outputOnly) {
    deleteService(hostService);
    deleteService(minimalService);
    printOutputFigures();
    return 0;
  }
  IdleFigures waiter = waiterFigures();
  deleteService(hostService);
  deleteService(minimalService);

  double start = median(hostStart);
  printFigure("host start request -> server manager running (ms), against a minimal service", start,
              median(minimalStart), 1.05, 1);
  printFigure("host start request -> server manager running (ms), against a bare launcher", start, median(bareStart),
              -1, 1);
  printFigure("host STOP -> STOPPED, server obeys at once (ms)", median(hostStop), -1, -1, 1);
  printFigure("host STOP -> its process gone, server obeys at once (ms), against a minimal service",
              median(hostGone), median(minimalGone), -1, 1);
  printFigure("host peak working set (KiB), against a minimal waiting program", hostIdle.peakKiB, waiter.peakKiB, 1.2,
              0);
  // Under Wine the connection to the Service Control Manager alone (RPC)
  // costs about 4 MiB, so any service is far above the waiting program: this
  // row shows what the host adds to the least a service needs.
  printFigure("host peak working set (KiB), against a minimal service", hostIdle.peakKiB, minimalPeakKiB, -1, 0);
  printFigure("host CPU while idle 10 s (s), against a minimal waiting program", hostIdle.cpuSeconds,
              waiter.cpuSeconds, -1, 2);
  printOutputFigures();
  printFigure("host peak working set after 50 MiB of output (KiB), against the idle host", printingPeakKiB,
              hostIdle.peakKiB, -1, 0);
  return 0;
}
