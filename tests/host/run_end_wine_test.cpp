// The service run ends with the Java process, under the real Service Control
// Manager, whatever still holds or writes into its output pipe: here a
// process that the stand-in started with its handles, which prints a line
// every millisecond into the pipe it inherited, as servers started by the
// server manager commonly do. What it prints after the end is drained during
// the linger, which lasts while the pipe is held. When nothing holds it, the
// host's process is gone right after STOPPED: STOPPED means its files are
// free.
#include "host_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const serviceName = hostServiceName;
// From the stop, or from the Java process's own end, to STOPPED: tens of
// milliseconds, whatever holds the pipe.
const DWORD stopLimitMs = 3000;
// From STOPPED to the host's process gone, once nothing holds the pipe: the
// dispatcher's return and the process's exit, tens of milliseconds.
const DWORD goneLimitMs = 2000;

class RunEnd : public ::testing::Test {
 protected:
  HostCopy host{"Ulvane run end"};
  const std::string log = host.dir + "\\UlvaneWinservice.log";
  DWORD printer = 0;
  // The host's process, as the Service Control Manager names it.
  HANDLE hostProcess = nullptr;
  // Whether the grandchild prints at all (a quiet one only holds the pipe).
  bool printerPrints = true;

  void TearDown() override {
    if (printer) killProcess(printer);
    if (hostProcess) CloseHandle(hostProcess);
  }

  void openHostProcess() {
    SERVICE_STATUS status = {};
    DWORD id = 0;
    ASSERT_TRUE(queryService(serviceName, &status, &id));
    hostProcess = OpenProcess(SYNCHRONIZE, FALSE, id);
    ASSERT_TRUE(hostProcess) << id;
  }

  // The host's process ends within the bound, from now.
  void expectHostGone(const char* after) {
    DWORD from = GetTickCount();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hostProcess, goneLimitMs)) << "the host lingers " << after;
    RecordProperty("goneAfterMs", static_cast<int>(GetTickCount() - from));
  }

  std::string logText() const {
    std::string text;
    readFile(log, &text);
    return text;
  }

  // The log's size, without reading it: during the linger a flooding
  // grandchild makes it grow by tens of MiB a second.
  unsigned long long logSize() const {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(log.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  // Installs the host, starts the service with the stand-in behaving so and
  // a printing grandchild, and returns once the grandchild's lines reach the
  // log (when it prints from the start: `printsAtOnce`).
  void startWithPrinter(const std::string& behaviour, const std::string& kind = "printing",
                        bool printsAtOnce = true) {
    ASSERT_TRUE(host.writeStandInSettings());
    ProcessResult install = host.run("-install");
    ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
    printerPrints = kind != "inheriting";
    ASSERT_TRUE(host.standIn.setBehaviour("spawn-grandchild=" + kind + "\n" + behaviour));
    ASSERT_TRUE(startService(serviceName));
    std::string grandchild;
    ASSERT_TRUE(host.standIn.waitFor("grandchild=", 20000, &grandchild));
    printer = strtoul(grandchild.c_str(), nullptr, 10);
    ASSERT_NE(0u, printer) << grandchild;
    ASSERT_NO_FATAL_FAILURE(openHostProcess());
    if (!printsAtOnce) return;
    ASSERT_TRUE(waitUntil(Deadline(20000), [&] { return logText().find("grandchild ") != std::string::npos; }))
        << "the grandchild's lines do not reach the log:\n"
        << logText();
  }

  // STOPPED within `limitMs` of `from`, with these codes; the grandchild
  // still holds the pipe, and the lines it prints later follow the STOPPED
  // line in the log.
  // `beforeStopped`, when given, gets what the log held before the STOPPED
  // line, its old copy first, read as STOPPED is seen (the released log is
  // never moved aside again).
  void expectStoppedWhileItPrints(DWORD from, DWORD limitMs, DWORD win32, DWORD specific,
                                  std::string* beforeStopped = nullptr) {
    SERVICE_STATUS status = {};
    DWORD state = 0;
    DWORD left = limitMs - (GetTickCount() - from);
    waitUntil(Deadline(left > limitMs ? 0 : left),
              [&] { return queryService(serviceName, &status) && (state = status.dwCurrentState) == SERVICE_STOPPED; });
    DWORD took = GetTickCount() - from;
    ASSERT_EQ(static_cast<DWORD>(SERVICE_STOPPED), state)
        << "state " << state << ", checkpoint " << status.dwCheckPoint << " after " << took << " ms";
    RecordProperty("stoppedAfterMs", static_cast<int>(took));
    EXPECT_EQ(win32, status.dwWin32ExitCode);
    EXPECT_EQ(specific, status.dwServiceSpecificExitCode);
    ASSERT_TRUE(processAlive(printer)) << "it still holds the pipe";

    const std::string stopped = "UlvaneWinservice: reported STOPPED (process ";
    const std::string codes = "exit code " + std::to_string(win32) + ", service-specific exit code " +
                              std::to_string(specific) + ")\r\n";
    std::string oldCopy;
    if (beforeStopped) readFile(log + ".1", &oldCopy);
    std::string text = logText();
    size_t at = text.find(stopped);
    ASSERT_NE(std::string::npos, at) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    if (beforeStopped) *beforeStopped = oldCopy + text.substr(0, at);
    size_t lineEnd = text.find("\r\n", at);
    ASSERT_NE(std::string::npos, lineEnd);
    EXPECT_EQ(codes, text.substr(lineEnd + 2 - codes.size(), codes.size()));
    // The STOPPED line begins a line of its own: its time, then the text.
    size_t lineStart = text.rfind("\r\n", at);
    ASSERT_NE(std::string::npos, lineStart);
    EXPECT_EQ(20u, at - (lineStart + 2)) << text.substr(lineStart + 2, at - lineStart);
    // The linger goes on draining: the grandchild is not left waiting on a
    // full pipe, and what it prints is kept.
    const unsigned long long before = text.size();
    text.clear();
    if (!printerPrints) return;
    ASSERT_TRUE(waitUntil(Deadline(20000), [&] { return logSize() >= before + 64 * 1024; }))
        << "the linger does not drain the pipe";
    // The linger lasts while the pipe is held, and ends with it.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hostProcess, 0)) << "the host ended while the pipe was held";
    // The released log is never moved aside: a flood would fill the disk.
    killProcess(printer);
    printer = 0;
    expectHostGone("after the pipe's last holder ended");
    EXPECT_NE(std::string::npos, logText().find("grandchild ", lineEnd));
  }
};

TEST_F(RunEnd, AStopEndsTheRunWhileAServerStartedByTheJavaProcessPrints) {
  ASSERT_NO_FATAL_FAILURE(startWithPrinter("stdin=obey\n"));
  SERVICE_STATUS status = {};
  DWORD stopAt = GetTickCount();
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_NO_FATAL_FAILURE(expectStoppedWhileItPrints(stopAt, stopLimitMs, 0, 0));
  EXPECT_EQ("x", host.standIn.stdinBytes());
}

// A process that writes without pause keeps the pipe full: what the end
// takes from it is bounded in bytes too.
TEST_F(RunEnd, AStopEndsTheRunWhileAServerStartedByTheJavaProcessFloodsThePipe) {
  ASSERT_NO_FATAL_FAILURE(startWithPrinter("stdin=obey\n", "flooding"));
  SERVICE_STATUS status = {};
  DWORD stopAt = GetTickCount();
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_NO_FATAL_FAILURE(expectStoppedWhileItPrints(stopAt, stopLimitMs, 0, 0));
}

// The numbers of the stand-in's numbered lines ("out NNNNNNNN ...") in `text`,
// in order.
std::vector<unsigned long> numberedLines(const std::string& text) {
  std::vector<unsigned long> numbers;
  for (size_t at = 0; (at = text.find("out ", at)) != std::string::npos; at += 4)
    if (at == 0 || text[at - 1] == '\n') numbers.push_back(strtoul(text.c_str() + at + 4, nullptr, 10));
  return numbers;
}

struct LastBurstCase {
  const char* name;
  // The grandchild that holds the pipe: quiet, or flooding it from the
  // moment the Java process has ended.
  const char* grandchild;
};

class LastBurst : public RunEnd, public ::testing::WithParamInterface<LastBurstCase> {};

// What the Java process printed just before its end is in the pipe when the
// end is seen, and is taken whole before the STOPPED line, however many reads
// it takes, while a process it started holds the pipe and even fills it; what
// comes behind it is taken only within a bound.
// Under Wine the drain reads faster than a process ends, so the host is held
// (its threads suspended) while the Java process prints its last burst, more
// than one read's worth, and ends: as on a busy machine, the end and a full
// pipe are then seen at once.
TEST_P(LastBurst, TheJavaProcesssLastOutputIsTakenWholeBeforeTheStoppedLine) {
  // 600 numbered lines, 60,000 bytes: more than one read, less than the pipe holds.
  const unsigned long lines = 600;
  ASSERT_NO_FATAL_FAILURE(startWithPrinter("exit-when=end.now\nflood-when=flood.now\nlast-print-bytes=" +
                                               std::to_string(lines * 100) + "\n",
                                           GetParam().grandchild, false));
  SERVICE_STATUS status = {};
  DWORD hostId = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &hostId));
  HANDLE java = host.standIn.openProcess(5000);
  ASSERT_TRUE(java);
  ASSERT_TRUE(suspendThreadsOf(hostId, true));
  bool ended = writeFile(host.standInDirectory() + "end.now", "") &&
               waitUntil(Deadline(20000), [&] { return WaitForSingleObject(java, 0) == WAIT_OBJECT_0; });
  CloseHandle(java);
  bool flooding = strcmp(GetParam().grandchild, "flooding") != 0 ||
                  (writeFile(host.standInDirectory() + "flood.now", "") &&
                   host.standIn.waitFor("flooding", 20000, nullptr));
  DWORD endAt = GetTickCount();
  ASSERT_TRUE(suspendThreadsOf(hostId, false));
  ASSERT_TRUE(ended) << "the Java process could not print its last burst and end";
  ASSERT_TRUE(flooding);
  std::string before;
  ASSERT_NO_FATAL_FAILURE(expectStoppedWhileItPrints(endAt, stopLimitMs, 0, 0, &before));
  std::vector<unsigned long> all(lines);
  for (unsigned long i = 0; i < lines; ++i) all[i] = i;
  EXPECT_EQ(all, numberedLines(before)) << "every line of the burst, in order, before the STOPPED line";
  // Beyond what the pipe held, the end takes one more read at most (and the
  // read that passes that bound): behind the burst, at most the pipe's room,
  // the four flood writes waiting for it and two reads of 32 KiB. Without
  // the bound a flood gives the end's 5 ms window several hundred KiB.
  size_t lastLine = before.rfind("\nout ");
  ASSERT_NE(std::string::npos, lastLine);
  const size_t pipeBytes = 64 * 1024, floodWrites = 4 * 8192, readBytes = 32 * 1024;
  EXPECT_GE(pipeBytes + floodWrites + 2 * readBytes, before.size() - lastLine)
      << "bytes taken after the burst's last line, before the STOPPED line";
}

INSTANTIATE_TEST_SUITE_P(Holders, LastBurst,
                         ::testing::Values(LastBurstCase{"quiet", "inheriting"}, LastBurstCase{"flooding", "flooding"}),
                         [](const ::testing::TestParamInfo<LastBurstCase>& info) {
                           return std::string(info.param.name);
                         });

// Ended on its own with an error: a failure that Windows logs and that its
// recovery actions follow, not a service left RUNNING.
TEST_F(RunEnd, AnExitWithAnErrorOnItsOwnEndsTheRunWhileAServerStartedByTheJavaProcessPrints) {
  ASSERT_NO_FATAL_FAILURE(startWithPrinter("exit-code=3\nlifetime-ms=3000\n"));
  std::string exit;
  ASSERT_TRUE(host.standIn.waitFor("exit=", 20000, &exit));
  DWORD exitAt = GetTickCount();
  EXPECT_EQ("3", exit);
  ASSERT_NO_FATAL_FAILURE(expectStoppedWhileItPrints(exitAt, stopLimitMs, ERROR_SERVICE_SPECIFIC_ERROR, 3));
}

// Nothing holds the pipe after the Java process: the host's process is gone
// soon after STOPPED, so that an uninstaller or an upgrade that stops the
// service finds its files free and its registration removable; after a
// stop, and after an end on its own.
TEST_F(RunEnd, TheHostIsGoneRightAfterStoppedWhenNothingHoldsThePipe) {
  struct Case {
    const char* behaviour;
    bool stop;
    DWORD win32, specific;
  } cases[] = {{"stdin=obey\n", true, 0, 0}, {"lifetime-ms=1500\nexit-code=3\n", false, ERROR_SERVICE_SPECIFIC_ERROR, 3}};
  ASSERT_TRUE(host.writeStandInSettings());
  ProcessResult install = host.run("-install");
  ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    ASSERT_TRUE(host.standIn.setBehaviour(c.behaviour));
    ASSERT_TRUE(host.standIn.clearRecord());
    ASSERT_TRUE(startService(serviceName));
    ASSERT_TRUE(host.standIn.waitFor("started", 20000));
    ASSERT_NO_FATAL_FAILURE(openHostProcess());
    SERVICE_STATUS status = {};
    if (c.stop) {
      ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
    }
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
    EXPECT_EQ(c.win32, status.dwWin32ExitCode);
    EXPECT_EQ(c.specific, status.dwServiceSpecificExitCode);
    expectHostGone("after STOPPED");
    CloseHandle(hostProcess);
    hostProcess = nullptr;
  }
}

}  // namespace
