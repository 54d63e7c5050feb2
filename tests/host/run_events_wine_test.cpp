// The events of a service run, through host_control_probe, whose recording
// unit of the event reporting logs every event before Windows gets it: Wine
// keeps no event log that a program can read back. One case for each way a
// run ends; console runs report nothing.
#include "host_messages.h"
#include "probe_service.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

struct Event {
  unsigned type;
  unsigned long id;
  std::string inserts;  // "|" between inserts, CR and LF as \r and \n
  bool operator==(const Event& o) const { return type == o.type && id == o.id && inserts == o.inserts; }
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << "{type " << e.type << ", id 0x" << std::hex << e.id << std::dec << ", " << e.inserts << "}";
}

std::string escaped(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return line;
}

class RunEvents : public ProbeService {
 protected:
  std::vector<Event> events() const {
    std::vector<Event> found;
    for (const std::string& line : logLines()) {
      Event e = {};
      unsigned count = 0;
      int consumed = 0;
      if (sscanf(line.c_str(), "event type=%u id=%lu inserts=%u %n", &e.type, &e.id, &count, &consumed) == 3) {
        e.inserts = line.substr(consumed);
        found.push_back(e);
      }
    }
    return found;
  }

  // The source opened once, before the first event, and closed after the last.
  void expectSourceAroundEvents() const {
    std::vector<std::string> lines = logLines();
    size_t open = 0, closed = 0, firstEvent = lines.size(), lastEvent = 0, opened = 0, closedAt = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "event-source open name=UlvaneServerManager") ++open, opened = i;
      if (lines[i] == "event-source closed") ++closed, closedAt = i;
      if (lines[i].compare(0, 11, "event type=") == 0) {
        if (firstEvent == lines.size()) firstEvent = i;
        lastEvent = i;
      }
    }
    EXPECT_EQ(1u, open);
    EXPECT_EQ(1u, closed);
    EXPECT_LT(opened, firstEvent);
    EXPECT_GT(closedAt, lastEvent);
  }

  Event started() {
    std::string pid;
    EXPECT_TRUE(probe.standIn.waitFor("pid=", 1000, &pid));
    return {EVENTLOG_INFORMATION_TYPE, EVENT_SERVER_STARTED, pid + "|the Java executable " + probe.standIn.exePath()};
  }

  void waitStopped(DWORD win32, DWORD specific) {
    SERVICE_STATUS status = {};
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
    EXPECT_EQ(win32, status.dwWin32ExitCode);
    EXPECT_EQ(specific, status.dwServiceSpecificExitCode);
    // The announcement follows the report.
    ASSERT_TRUE(waitUntil(Deadline(5000), [&] { return logHas("event-source closed"); }));
  }

  // The run's two events: `start`, then the forced end's warning, whose last
  // insert is `cause`; `seconds` gets the whole seconds its first one tells.
  void expectForcedEnd(const Event& start, const std::string& cause, unsigned long* seconds) {
    std::vector<Event> e = events();
    ASSERT_EQ(2u, e.size());
    EXPECT_EQ(start, e[0]);
    EXPECT_EQ(static_cast<unsigned>(EVENTLOG_WARNING_TYPE), e[1].type);
    EXPECT_EQ(static_cast<unsigned long>(EVENT_ENDED_BY_FORCE), e[1].id);
    const std::string last = "|" + cause;
    ASSERT_LT(last.size(), e[1].inserts.size()) << e[1];
    EXPECT_EQ(last, e[1].inserts.substr(e[1].inserts.size() - last.size())) << e[1];
    *seconds = strtoul(e[1].inserts.c_str(), nullptr, 10);
    // The log's STOPPED line tells the same, so that the log alone does not
    // read like a clean stop.
    std::string log;
    ASSERT_TRUE(readFile(probe.dir + "\\host_control_probe.log", &log));
    const std::string line = "service-specific exit code 0): the server manager was ended by force " +
                             std::to_string(*seconds) + " seconds after the stop request: " + cause + "\r\n";
    EXPECT_NE(std::string::npos, log.find(line)) << log.substr(log.size() > 600 ? log.size() - 600 : 0);
  }
};

TEST_F(RunEvents, EndedOnItsOwnWithAnErrorIsAnErrorEvent) {
  ASSERT_NO_FATAL_FAILURE(startWith("lifetime-ms=3000\nexit-code=3\n"));
  Event start = started();
  ASSERT_NO_FATAL_FAILURE(waitStopped(ERROR_SERVICE_SPECIFIC_ERROR, 3));
  // Nothing printed, so no last output follows the exit code.
  EXPECT_EQ((std::vector<Event>{start, {EVENTLOG_ERROR_TYPE, EVENT_CRASHED, "3|"}}), events());
  expectSourceAroundEvents();
}

TEST_F(RunEvents, EndedOnItsOwnWithExitCode0IsInformation) {
  ASSERT_NO_FATAL_FAILURE(startWith("lifetime-ms=3000\nexit-code=0\n"));
  Event start = started();
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  EXPECT_EQ((std::vector<Event>{start, {EVENTLOG_INFORMATION_TYPE, EVENT_ENDED_CLEANLY, "0|"}}), events());
  expectSourceAroundEvents();
}

// The JVM's last words are in the event of an end on its own, after the text
// it has anyway: here a message on standard error before an exit with 1, and
// a line on standard output before an exit with 0. Both are written to the
// service log, and the event is reported before STOPPED.
TEST_F(RunEvents, AnEndOnItsOwnCarriesTheLastOutput) {
  const std::string message = "Error: Could not find or load main class pernhalt.tools.ServerManager";
  ASSERT_NO_FATAL_FAILURE(startWith("stdout=starting\nstderr=" + message + "\nlifetime-ms=2000\nexit-code=1\n"));
  Event start = started();
  ASSERT_NO_FATAL_FAILURE(waitStopped(ERROR_SERVICE_SPECIFIC_ERROR, 1));
  EXPECT_EQ((std::vector<Event>{start, {EVENTLOG_ERROR_TYPE, EVENT_CRASHED,
                                        "1|\\r\\nIts last output:\\r\\nstarting\\r\\n" + message}}),
            events());
  std::vector<std::string> lines = logLines();
  size_t event = lines.size(), stopped = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, 11, "event type=") == 0) event = i;
    if (lines[i].compare(0, 14, "report state=1") == 0 && stopped == lines.size()) stopped = i;
  }
  EXPECT_LT(event, stopped) << "the end event comes before the STOPPED report";
  std::string log;
  ASSERT_TRUE(readFile(probe.dir + "\\host_control_probe.log", &log));
  EXPECT_NE(std::string::npos, log.find("starting\r\n" + message + "\r\n")) << log;
}

TEST_F(RunEvents, TheLastOutputIsItsLastLinesOfAbout2KiB) {
  std::string behaviour = "print-bytes=300000\nlifetime-ms=3000\nexit-code=0\n";
  ASSERT_NO_FATAL_FAILURE(startWith(behaviour));
  Event start = started();
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  std::vector<Event> e = events();
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ(start, e[0]);
  const std::string head = "0|\\r\\nIts last output:\\r\\n";
  ASSERT_EQ(0u, e[1].inserts.find(head)) << e[1].inserts;
  std::string tail = e[1].inserts.substr(head.size());
  // Whole lines of the stand-in's, the last one its last.
  EXPECT_EQ(0u, tail.find("out ")) << tail.substr(0, 40);
  EXPECT_GT(tail.size(), 1800u);
  EXPECT_LT(tail.size(), 2400u);  // with its line ends written as \r\n
  EXPECT_NE(std::string::npos, tail.find("out 00002999 ")) << tail.substr(tail.size() - 120);
}

// Whatever the exit code after the stop byte: here 3.
TEST_F(RunEvents, StoppedOnRequestIsInformation) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nexit-code=3\n"));
  Event start = started();
  handle(SERVICE_CONTROL_STOP);
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  EXPECT_EQ((std::vector<Event>{start, {EVENTLOG_INFORMATION_TYPE, EVENT_STOPPED_ON_REQUEST, ""}}), events());
  expectSourceAroundEvents();
}

TEST_F(RunEvents, StoppedForAShutdownIsInformation) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\nexit-code=3\n"));
  Event start = started();
  handle(SERVICE_CONTROL_SHUTDOWN);
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  EXPECT_EQ((std::vector<Event>{start, {EVENTLOG_INFORMATION_TYPE, EVENT_STOPPED_ON_REQUEST, ""}}), events());
  expectSourceAroundEvents();
}

// Every STOP raises the checkpoint by one, so it passes 120 in seconds; the
// interrogation then ends the Java process by force, and the event says so,
// with how long after the (first) stop.
TEST_F(RunEvents, EndedByForceIsAWarningThatTellsTheInterrogation) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  Event start = started();
  DWORD before = GetTickCount();
  handle(SERVICE_CONTROL_STOP);
  DWORD afterFirst = GetTickCount();
  for (int stop = 0; stop < 110; ++stop) handle(SERVICE_CONTROL_STOP);
  ASSERT_TRUE(waitUntil(Deadline(60000), [&] { return reports().back().checkPoint >= 125; }));
  DWORD beforeLast = GetTickCount();
  handle(SERVICE_CONTROL_INTERROGATE);
  DWORD afterLast = GetTickCount();
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  // Whole seconds from the first stop to the forced end.
  unsigned long seconds = 0;
  ASSERT_NO_FATAL_FAILURE(
      expectForcedEnd(start, "an interrogation found the stop still pending past checkpoint 120", &seconds));
  EXPECT_LE((beforeLast - afterFirst) / 1000, seconds);
  EXPECT_GE((afterLast - before) / 1000, seconds);
  expectSourceAroundEvents();
}

// The run's one watcher ends the Java process after its 180 cycles; the event
// names the time-out.
TEST_F(RunEvents, EndedByTheStopTimeOutIsAWarningThatTellsTheTimeOut) {
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=ignore\n"));
  Event start = started();
  DWORD before = GetTickCount();
  handle(SERVICE_CONTROL_STOP);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, 240000));
  DWORD after = GetTickCount();
  ASSERT_NO_FATAL_FAILURE(waitStopped(0, 0));
  unsigned long seconds = 0;
  ASSERT_NO_FATAL_FAILURE(expectForcedEnd(start, "the stop time-out of 180 seconds had passed", &seconds));
  EXPECT_LE(180u, seconds);
  EXPECT_GE((after - before) / 1000, seconds);
  expectSourceAroundEvents();
}

TEST_F(RunEvents, AFailedStartIsAnErrorEventWithTheSystemText) {
  ASSERT_NO_FATAL_FAILURE(install(""));
  ASSERT_TRUE(probe.writeSettings("javapath: " + probe.dir + "\njavaexe: " + probe.dir +
                                  "\\missing.exe\nclasspath: C:\\a.jar\n"));
  ASSERT_TRUE(startService(serviceName));
  ASSERT_NO_FATAL_FAILURE(waitStopped(ERROR_FILE_NOT_FOUND, 0));
  EXPECT_EQ((std::vector<Event>{
                {EVENTLOG_ERROR_TYPE, EVENT_START_FAILED, "2|" + escaped(systemText(ERROR_FILE_NOT_FOUND))}}),
            events());
  expectSourceAroundEvents();
}

// Without usable settings the service run ends before it connects to the
// Service Control Manager; the host's own source says why, with the message
// the log has.
TEST_F(RunEvents, ASettingsFailureIsAnErrorEventWithTheMessage) {
  ASSERT_NO_FATAL_FAILURE(install(""));
  ASSERT_TRUE(probe.writeSettings("javapath: " + probe.dir + "\n"));
  DWORD startedAt = GetTickCount();
  startService(serviceName);  // fails, in time, for want of a connection
  ASSERT_TRUE(waitUntil(Deadline(30000), [&] { return logHas("event-source closed"); }));
  const std::string message = "classpath not specified in initialiation file";
  EXPECT_EQ((std::vector<Event>{{EVENTLOG_ERROR_TYPE, EVENT_SETTINGS_FAILED, message}}), events());
  expectSourceAroundEvents();
  for (const std::string& line : logLines()) EXPECT_NE(0u, line.find("dispatcher")) << line;
  std::string serviceLog;
  ASSERT_TRUE(readFile(probe.dir + "\\host_control_probe.log", &serviceLog));
  EXPECT_NE(std::string::npos, serviceLog.find(message + "\r\n")) << serviceLog;
  EXPECT_TRUE(probe.standIn.record().empty());
  EXPECT_LT(GetTickCount() - startedAt, 60000u);
}

// The same from a console, with no argument: exit code 0, the message on
// standard error and in the event, no connection tried.
TEST_F(RunEvents, ASettingsFailureOfTheServiceRunFromAConsoleIsAnEventToo) {
  ASSERT_TRUE(probe.writeSettings("javapath: " + std::string(300, 'j') + "\nclasspath: C:\\a.jar\n"));
  ProcessResult r = probe.run("");
  EXPECT_EQ(0u, r.exitCode);
  std::string message = "Value of javapath in " + probe.ini + " is too long";
  EXPECT_EQ(asWritten(message + "\n"), r.err);
  EXPECT_EQ((std::vector<Event>{{EVENTLOG_ERROR_TYPE, EVENT_SETTINGS_FAILED, message}}), events());
  expectSourceAroundEvents();
  for (const std::string& line : logLines()) EXPECT_NE(0u, line.find("dispatcher")) << line;
  // A console run's settings failure stays on the console.
  probe.writeSettings("");
  ProcessResult interactive = probe.run("-interactive");
  EXPECT_EQ(0u, interactive.exitCode);
  EXPECT_EQ(1u, events().size());
}

TEST_F(RunEvents, ConsoleRunsReportNothing) {
  ASSERT_TRUE(probe.writeStandInSettings());
  ASSERT_TRUE(probe.standIn.setBehaviour("lifetime-ms=0\n"));
  ProcessResult r = probe.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_TRUE(probe.standIn.waitFor("exit=", 1000));
  for (const std::string& line : logLines()) EXPECT_NE(0u, line.find("event")) << line;
}

// The executable carries the texts of its events, so that Event Viewer shows
// them in full: each id is found in its message table, with the inserts in
// place.
TEST(HostMessageTable, EveryEventHasItsTextInTheExecutable) {
  HMODULE host = LoadLibraryExA(builtFile("UlvaneWinservice.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(host);
  struct Case {
    DWORD id;
    const char* inserts[2];
    const char* contains;
  } cases[] = {
      {EVENT_SERVER_STARTED, {"4711", "the Java executable C:\\jdk\\bin\\java.exe"},
       "started as process 4711 with the Java executable C:\\jdk\\bin\\java.exe."},
      {EVENT_STOPPED_ON_REQUEST, {nullptr, nullptr}, "stopped on request."},
      {EVENT_ENDED_CLEANLY, {"0", ""}, "ended on its own with exit code 0; the service has stopped.\r\n"},
      {EVENT_CRASHED, {"3", "\r\nIts last output:\r\nboom"},
       "ended on its own with exit code 3, although no stop was requested"},
      {EVENT_CRASHED, {"3", "\r\nIts last output:\r\nboom"}, "wrote.\r\nIts last output:\r\nboom\r\n"},
      {EVENT_ENDED_BY_FORCE, {"180", "the stop time-out of 180 seconds had passed"},
       "was ended by force, with every process it had started, 180 seconds after the stop request: the stop "
       "time-out of 180 seconds had passed."},
      {EVENT_START_FAILED, {"2", "File not found."}, "could not be started (Windows error 2): File not found."},
      {EVENT_SETTINGS_FAILED, {"classpath not specified", nullptr}, "could not be used. classpath not specified"},
  };
  for (const Case& c : cases) {
    char text[1024] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, host, c.id, 0, text,
                                  sizeof text, reinterpret_cast<va_list*>(const_cast<char**>(c.inserts)));
    EXPECT_NE(0u, length) << std::hex << c.id << " error " << std::dec << GetLastError();
    EXPECT_NE(nullptr, strstr(text, c.contains)) << text;
  }
  FreeLibrary(host);
}

}  // namespace
