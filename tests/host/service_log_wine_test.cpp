// The service run's log: under the Service Control Manager the host has no
// standard output or error, so it and the Java process write into
// UlvaneWinservice.log beside the executable. Console runs keep the console.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const serviceName = hostServiceName;
const size_t logLimit = 10u * 1024u * 1024u;

class ServiceLog : public ::testing::Test {
 protected:
  HostCopy host{"Ulvane service log"};
  const std::string log = host.dir + "\\UlvaneWinservice.log";

  void install() {
    ASSERT_TRUE(host.writeStandInSettings());
    ProcessResult result = host.run("-install");
    ASSERT_EQ(0u, result.out.find("Successfully installed")) << result.out;
  }

  std::string logText() {
    std::string text;
    readFile(log, &text);
    return text;
  }

  // Waits until the log holds `needle` `count` times.
  bool waitForLog(const std::string& needle, size_t count, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 50) {
      std::string text = logText();
      size_t found = 0;
      for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++found;
      if (found >= count) return true;
      if (waited > timeoutMs) return false;
      Sleep(50);
    }
  }

  // A service run of a stand-in that ends by itself; waits for the STOPPED
  // line. Gives the host's process id.
  DWORD runOnce(size_t run) {
    EXPECT_TRUE(startService(serviceName));
    SERVICE_STATUS status = {};
    DWORD pid = 0;
    EXPECT_TRUE(queryService(serviceName, &status, &pid));
    EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
    EXPECT_TRUE(waitForLog(": reported STOPPED (", run, 10000)) << logText();
    return pid;
  }
};

const std::regex startLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: service run started \\(process (\\d+)\\)");
const std::regex stoppedLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: reported STOPPED \\(process (\\d+), exit code 0, "
    "service-specific exit code 0\\)");

const std::regex continuationLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: this log continues the run of process (\\d+)");

// The log's lines without their CR LF; false when a line lacks its CR.
bool logLines(const std::string& text, std::vector<std::string>* lines) {
  for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    if (nl == start || text[nl - 1] != '\r') return false;
    lines->push_back(text.substr(start, nl - 1 - start));
  }
  return true;
}

TEST_F(ServiceLog, ASettingsMessageOfTheServiceRunIsInTheLogAndAConsoleRunKeepsItsConsole) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.writeSettings("javapath: " + host.dir + "\r\n"));
  startService(serviceName);  // the host ends before it connects
  const std::string message = asWritten("classpath not specified in initialiation file\n");
  ASSERT_TRUE(waitForLog(message, 1, 20000)) << logText();
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(logText(), &lines));
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  EXPECT_EQ("classpath not specified in initialiation file", lines[1]);

  // Run from a console without an argument: the message stays on standard
  // error and the log is left alone.
  std::string before = logText();
  ProcessResult console = host.run("");
  EXPECT_EQ(0u, console.exitCode);
  EXPECT_EQ(message, console.err);
  EXPECT_EQ(before, logText());
}

TEST_F(ServiceLog, TheJavaProcessWritesIntoTheLogAndASecondRunAppends) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("stdout=out of the server manager\nstderr=err of the server manager\n"
                                        "lifetime-ms=1000\n"));
  DWORD first = runOnce(1);
  // The first host lingers 30 seconds with the log open; the second run
  // shares it.
  DWORD second = runOnce(2);
  ASSERT_NE(first, second);
  EXPECT_TRUE(processAlive(first)) << "the runs overlapped";

  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(logText(), &lines)) << logText();
  ASSERT_EQ(8u, lines.size()) << logText();
  for (size_t run = 0; run < 2; ++run) {
    const std::string pid = std::to_string(run == 0 ? first : second);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[run * 4], m, startLine)) << lines[run * 4];
    EXPECT_EQ(pid, m[1].str());
    EXPECT_EQ("out of the server manager", lines[run * 4 + 1]);
    EXPECT_EQ("err of the server manager", lines[run * 4 + 2]);
    ASSERT_TRUE(std::regex_match(lines[run * 4 + 3], m, stoppedLine)) << lines[run * 4 + 3];
    EXPECT_EQ(pid, m[1].str());
  }
}

TEST_F(ServiceLog, ALogOverTheLimitBecomesTheOneOldCopy) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  const std::string big(logLimit + 1, 'a');
  ASSERT_TRUE(writeFile(log, big));
  ASSERT_TRUE(writeFile(log + ".1", "an older copy\r\n"));
  runOnce(1);
  std::string old;
  ASSERT_TRUE(readFile(log + ".1", &old));
  EXPECT_TRUE(old == big) << "the old copy has " << old.size() << " bytes";
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(logText(), &lines)) << logText().substr(0, 200);
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], stoppedLine)) << lines[1];
}

// The same rule holds before every write: a log exactly at the limit takes
// the start line, and the next write, now past the limit, moves it aside; the
// new log says whose run it continues.
TEST_F(ServiceLog, ALogAtTheLimitTakesTheStartLineAndTheNextWriteMovesItAside) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  std::string full(logLimit - 2, 'a');
  full += "\r\n";
  ASSERT_TRUE(writeFile(log, full));
  DWORD pid = runOnce(1);
  std::string old;
  ASSERT_TRUE(readFile(log + ".1", &old));
  ASSERT_GT(old.size(), full.size());
  EXPECT_TRUE(old.compare(0, full.size(), full) == 0);
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(old.substr(full.size()), &lines));
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  lines.clear();
  ASSERT_TRUE(logLines(logText(), &lines)) << logText();
  ASSERT_EQ(2u, lines.size()) << logText();
  EXPECT_TRUE(std::regex_match(lines[0], continuationLine)) << lines[0];
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m, stoppedLine)) << lines[1];
  EXPECT_EQ(std::to_string(pid), m[1].str());
}

}  // namespace
