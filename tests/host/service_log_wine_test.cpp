// The service run's log: under the Service Control Manager the host has no
// standard output or error, so it and the Java process write into
// UlvaneWinservice.log beside the executable. Console runs keep the console.
#include "host_copy.h"
#include "service_log_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  // Processes that a stand-in started holding the output pipe, so that its
  // host lingers after STOPPED: ended with the case.
  std::vector<DWORD> pipeHolders;

  void TearDown() override {
    for (DWORD id : pipeHolders) killProcess(id);
  }

  void keepPipeHolder() {
    DWORD id = strtoul(host.standIn.value("grandchild").c_str(), nullptr, 10);
    EXPECT_NE(0u, id);
    if (id) pipeHolders.push_back(id);
  }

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
    return waitUntil(Deadline(timeoutMs), [&] {
      std::string text = logText();
      size_t found = 0;
      for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++found;
      return found >= count;
    });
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
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: service run started \\(process (\\d+), version [0-9.]+\\)");
const std::regex stoppedLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: reported STOPPED \\(process (\\d+), exit code 0, "
    "service-specific exit code 0\\)");

const std::regex continuationLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: this log continues the run of process (\\d+)");

const std::regex hostLine("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: .*");
const std::regex lostLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UlvaneWinservice: (\\d+) bytes of output were lost \\(process "
    "(\\d+)\\): the log could not be written");

// The stand-in's print-bytes lines: "out NNNNNNNN " and 85 letters.
bool standInLine(const std::string& line, long* number) {
  if (line.size() != 98 || line.compare(0, 4, "out ") != 0 || line[12] != ' ') return false;
  for (size_t i = 4; i < 12; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  *number = strtol(line.c_str() + 4, nullptr, 10);
  for (size_t j = 13; j < 98; ++j)
    if (line[j] != static_cast<char>('a' + (*number + j) % 26)) return false;
  return true;
}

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
                                        "lifetime-ms=1000\nspawn-grandchild=inheriting\n"));
  DWORD first = runOnce(1);
  keepPipeHolder();
  // The first host lingers while the process the stand-in started holds the
  // output pipe, with the log released; the second run shares it.
  DWORD second = runOnce(2);
  keepPipeHolder();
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
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((log + ".1.discarded").c_str()));
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(logText(), &lines)) << logText().substr(0, 200);
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], stoppedLine)) << lines[1];
}

// The host sets aside and empties the old copy that the move discards, but
// nothing else: not a file that the old copy is a second name of, and not the
// old copy when the log cannot be moved (another program holds it open
// without allowing that), which then keeps both as they were.
TEST_F(ServiceLog, OnlyWhatTheMoveDiscardsIsEmptiedBeforehand) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  const std::string big(logLimit + 1, 'a'), older = "an older copy\r\n", other = host.dir + "\\other.txt";
  struct Case {
    const char* what;
    bool secondName;  // the old copy is another name of other.txt
    bool logHeld;
  } cases[] = {{"a second name", true, false}, {"a log held open", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA((log + ".1").c_str());
    ASSERT_TRUE(writeFile(log, big));
    ASSERT_TRUE(writeFile(c.secondName ? other : log + ".1", older));
    if (c.secondName) ASSERT_TRUE(CreateHardLinkA((log + ".1").c_str(), other.c_str(), nullptr));
    HANDLE held = c.logHeld ? CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                            : nullptr;
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    runOnce(1);
    if (held) CloseHandle(held);
    std::string text;
    if (c.secondName) {
      ASSERT_TRUE(readFile(other, &text));
      EXPECT_EQ(older, text);
      ASSERT_TRUE(readFile(log + ".1", &text));
      EXPECT_TRUE(text == big) << "the old copy has " << text.size() << " bytes";
    } else {
      ASSERT_TRUE(readFile(log + ".1", &text));
      EXPECT_EQ(older, text);
      EXPECT_EQ(0u, logText().compare(0, big.size(), big));
    }
    DeleteFileA(log.c_str());
  }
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

// The numbers of the stand-in's lines in `text`, in order; every other line
// must be one of the host's, whole. Fails the test on a cut line.
std::vector<long> standInNumbers(const std::string& text, const char* which) {
  std::vector<std::string> lines;
  EXPECT_TRUE(logLines(text, &lines)) << which;
  std::vector<long> numbers;
  for (const std::string& line : lines) {
    long n = 0;
    if (standInLine(line, &n))
      numbers.push_back(n);
    else
      EXPECT_TRUE(std::regex_match(line, hostLine)) << which << ": a cut line: " << line.substr(0, 120);
  }
  return numbers;
}

bool consecutive(const std::vector<long>& numbers) {
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1] + 1) return false;
  return true;
}

// 30 MiB of output in a service run, the STOP sent while it flows: the log is
// moved aside as it passes 10 MiB, so two files of at most 10 MiB and one
// write are left, each begun by the line that says whose run it continues;
// the newer holds the STOPPED line. No line is cut, none is missing between
// the two, and the last, unfinished line of the stand-in is followed by the
// STOPPED line on a line of its own.
TEST_F(ServiceLog, ThirtyMiBLeaveTwoLogsOfAtMostTheLimitAndTheStopComesAsUsual) {
  ASSERT_NO_FATAL_FAILURE(install());
  const unsigned long long printed = 30ull * 1024 * 1024;
  ASSERT_TRUE(host.standIn.setBehaviour("print-bytes=" + std::to_string(printed) + "\nstdin=obey\n"));
  ASSERT_TRUE(startService(serviceName));
  SERVICE_STATUS status = {};
  DWORD pid = 0;
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
  ASSERT_TRUE(queryService(serviceName, &status, &pid));
  ASSERT_TRUE(host.standIn.waitFor("pid=", 20000));
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  std::string done;
  ASSERT_TRUE(host.standIn.waitFor("printed=", 240000, &done));
  EXPECT_EQ(std::to_string(printed) + " ms=", done.substr(0, done.find("ms=") + 3));
  EXPECT_NE(std::string::npos, done.find(" failed=0")) << done;
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 30000, &status));
  EXPECT_EQ(0u, status.dwWin32ExitCode);
  EXPECT_EQ(0u, status.dwServiceSpecificExitCode);
  EXPECT_EQ("x", host.standIn.stdinBytes());

  std::string older, newer = logText();
  ASSERT_TRUE(readFile(log + ".1", &older));
  const size_t oneWrite = 64 * 1024;
  EXPECT_LE(older.size(), logLimit + oneWrite);
  EXPECT_LE(newer.size(), logLimit + oneWrite);
  EXPECT_GT(older.size(), logLimit);
  // The copies that the moves replaced are gone by the STOPPED report.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((log + ".1.discarded").c_str()));
  for (const std::string* text : {&older, &newer}) {
    std::smatch m;
    std::string first = text->substr(0, text->find('\r'));
    ASSERT_TRUE(std::regex_match(first, m, continuationLine)) << first;
    EXPECT_EQ(std::to_string(pid), m[1].str());
  }
  std::vector<long> numbers = standInNumbers(older, "older");
  std::vector<long> newerNumbers = standInNumbers(newer.substr(0, newer.rfind("out ")), "newer");
  numbers.insert(numbers.end(), newerNumbers.begin(), newerNumbers.end());
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(consecutive(numbers)) << "a line lost between the two logs";
  const long lastWhole = static_cast<long>(printed / 100) - 1;
  EXPECT_EQ(lastWhole, numbers.back());
  // The unfinished last line, then the host's line on a line of its own.
  std::string unfinished = newer.substr(newer.rfind("out "));
  char head[16];
  snprintf(head, sizeof head, "out %08ld ", lastWhole + 1);
  ASSERT_EQ(0u, unfinished.find(head)) << unfinished.substr(0, 40);
  std::vector<std::string> last;
  ASSERT_TRUE(logLines(unfinished, &last));
  ASSERT_EQ(2u, last.size());
  EXPECT_EQ(printed % 100, last[0].size());
  EXPECT_TRUE(std::regex_match(last[1], stoppedLine)) << last[1];
}

// The run ends with the server's last line open and the log just past its
// limit: the STOPPED line moves the log aside, but the line break that ends
// the server's line stays in the old log, and the new one holds the
// continuation line and the STOPPED line, no empty line between them.
TEST_F(ServiceLog, AnOpenLastLineEndsInTheOldLogWhenTheStoppedLineMovesItAside) {
  ASSERT_NO_FATAL_FAILURE(install());
  // 10 whole lines and 50 bytes of the 11th, in one write; the log passes the
  // limit within those 50 bytes, whatever the digits of the host's process
  // id in its start line (here reckoned with 6).
  const size_t printed = 1050;
  char start[200];
  ASSERT_TRUE(formatRunStartLine({2024, 1, 1, 0, 0, 0}, 999999, start, sizeof start));
  const size_t startLength = strlen(start) + 1;  // and its carriage return
  std::string before(logLimit - 1025 - startLength - 2, 'a');
  before += "\r\n";
  ASSERT_TRUE(writeFile(log, before));
  ASSERT_TRUE(host.standIn.setBehaviour("print-bytes=" + std::to_string(printed) + "\nstdin=obey\n"));
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(host.standIn.waitFor("printed=", 20000));
  ASSERT_TRUE(waitForLog("out 00000010 ", 1, 10000)) << "the open line in the log";
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
  ASSERT_TRUE(waitForLog(": reported STOPPED (", 1, 10000)) << logText().substr(0, 400);

  std::string old;
  ASSERT_TRUE(readFile(log + ".1", &old));
  ASSERT_EQ(0u, old.compare(0, before.size(), before));
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(old.substr(before.size()), &lines)) << "the old log ends with a whole line";
  ASSERT_EQ(12u, lines.size());
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  for (size_t i = 1; i <= 10; ++i) {
    long number = -1;
    EXPECT_TRUE(standInLine(lines[i], &number) && number == static_cast<long>(i) - 1) << lines[i];
  }
  EXPECT_EQ(0u, lines[11].find("out 00000010 ")) << lines[11];
  EXPECT_EQ(printed % 100, lines[11].size());

  lines.clear();
  ASSERT_TRUE(logLines(logText(), &lines)) << logText();
  ASSERT_EQ(2u, lines.size()) << logText();
  EXPECT_TRUE(std::regex_match(lines[0], continuationLine)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], stoppedLine)) << lines[1];
}

// A process that the server manager started, which inherited the output pipe
// and outlives the Java process, holds nothing up: the stop ends in STOPPED
// as usual, with the STOPPED line written, while it still runs.
TEST_F(ServiceLog, AProcessHoldingTheOutputPipeDoesNotHoldUpTheStop) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("stdout=before the stop\nspawn-grandchild=inheriting\nstdin=obey\n"));
  ASSERT_TRUE(startService(serviceName));
  std::string grandchild;
  ASSERT_TRUE(host.standIn.waitFor("grandchild=", 20000, &grandchild));
  DWORD grandchildId = strtoul(grandchild.c_str(), nullptr, 10);
  ASSERT_NE(0u, grandchildId) << grandchild;
  ASSERT_TRUE(host.standIn.waitFor("started", 20000));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000, &status));
  EXPECT_EQ(0u, status.dwWin32ExitCode);
  EXPECT_TRUE(processAlive(grandchildId)) << "it still holds the pipe";
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(logText(), &lines)) << logText();
  ASSERT_EQ(3u, lines.size()) << logText();
  EXPECT_EQ("before the stop", lines[1]);
  EXPECT_TRUE(std::regex_match(lines[2], stoppedLine)) << lines[2];
  killProcess(grandchildId);
}

// A second run starts during the first one's linger (a process the first
// stand-in started holds its output pipe) and passes the limit while the
// first still lives: the first released the log with its last line, so the
// second moves it aside as it would alone. The older file holds the first
// run whole, then the second's start; nothing is lost or cut.
TEST_F(ServiceLog, ASecondRunDuringTheLingerOwnsTheRotation) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(host.standIn.setBehaviour("stdout=the first run's line\nlifetime-ms=500\nspawn-grandchild=inheriting\n"));
  DWORD first = runOnce(1);
  keepPipeHolder();
  const unsigned long long printed = 125829ull * 100;  // 12 MiB of whole lines
  ASSERT_TRUE(host.standIn.setBehaviour("print-bytes=" + std::to_string(printed) + "\nstdin=obey\n"));
  ASSERT_TRUE(host.standIn.clearRecord());
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(host.standIn.waitFor("printed=", 120000));
  SERVICE_STATUS status = {};
  DWORD second = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &second));
  EXPECT_TRUE(processAlive(first)) << "the runs overlapped";
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));

  std::string older, newer = logText();
  ASSERT_TRUE(readFile(log + ".1", &older));
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(older.substr(0, 2000), &lines));
  ASSERT_LE(4u, lines.size());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, startLine)) << lines[0];
  EXPECT_EQ(std::to_string(first), m[1].str());
  EXPECT_EQ("the first run's line", lines[1]);
  ASSERT_TRUE(std::regex_match(lines[2], m, stoppedLine)) << lines[2];
  EXPECT_EQ(std::to_string(first), m[1].str());
  ASSERT_TRUE(std::regex_match(lines[3], m, startLine)) << lines[3];
  EXPECT_EQ(std::to_string(second), m[1].str());
  std::string firstLine = newer.substr(0, newer.find('\r'));
  ASSERT_TRUE(std::regex_match(firstLine, m, continuationLine)) << firstLine;
  EXPECT_EQ(std::to_string(second), m[1].str());
  size_t secondStart = older.find("service run started (process " + std::to_string(second) + ", version");
  ASSERT_NE(std::string::npos, secondStart);
  std::vector<long> numbers = standInNumbers(older.substr(older.find("\r\n", secondStart) + 2), "older");
  std::vector<long> newerNumbers = standInNumbers(newer, "newer");
  numbers.insert(numbers.end(), newerNumbers.begin(), newerNumbers.end());
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(0, numbers.front());
  EXPECT_EQ(static_cast<long>(printed / 100) - 1, numbers.back());
  EXPECT_TRUE(consecutive(numbers));
}

// A drive of its own for the log, a small tmpfs that Wine sees as drive U:
// (made and removed from the Linux side, which Wine lets a program start as
// it is); unmounted however the case ends.
class FullDrive : public ::testing::Test {
 protected:
  const std::string prefix = winePrefix();
  // In the case's own prefix: a Windows process id repeats across prefixes.
  const std::string unixBase = prefix + "/ulvane-full-drive";
  const std::string mountPoint = unixBase + ".mnt";
  std::string drive;

  void SetUp() override {
    ASSERT_FALSE(prefix.empty());
    ASSERT_EQ(0,
              runUnixScript(unixBase, "mkdir -p " + mountPoint + " && mount -t tmpfs -o size=1m tmpfs " + mountPoint +
                                          " && ln -sfn " + mountPoint + " '" + prefix + "/dosdevices/u:'"))
        << "mounting a tmpfs needs root";
    drive = "U:";
    ASSERT_TRUE(isDirectory(drive + "\\"));
  }

  void TearDown() override {
    deleteService(serviceName);
    // Lazily: a host's executable on the drive may still be in use.
    runUnixScript(unixBase, "rm -f '" + prefix + "/dosdevices/u:'; umount -l " + mountPoint + "; rmdir " + mountPoint);
  }

  // Writes a file until the drive is full; true when a write failed with 112.
  bool fill(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::string block(4096, 'f');
    DWORD written = 0, error = 0;
    for (;;) {
      if (!WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) {
        error = GetLastError();
        break;
      }
      if (written < block.size()) block.resize(block.size() - written ? 1 : 4096);
    }
    CloseHandle(f);
    return error == ERROR_DISK_FULL;
  }
};

// With the log's drive full the Java process's writes all return, the stop
// byte and STOPPED come as usual; once there is room again the next line of
// the log says how much output was lost.
TEST_F(FullDrive, TheJavaProcessNeverWaitsAndTheLossIsCounted) {
  ASSERT_TRUE(makeDirectories(drive + "\\Ulvane"));
  std::string standInDir = freshDirectory("Ulvane full drive stand-in");
  HostCopy host(HostPlacement{drive + "\\Ulvane", standInDir});
  ASSERT_TRUE(host.writeStandInSettings());
  const unsigned long long printed = 2ull * 1024 * 1024;
  ASSERT_TRUE(host.standIn.setBehaviour("print-bytes=" + std::to_string(printed) + "\nstdin=obey\nstop-when=go\n"));
  ASSERT_EQ(0u, host.run("-install").out.find("Successfully installed"));
  const std::string filler = drive + "\\filler";
  ASSERT_TRUE(fill(filler));

  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
  std::string done;
  ASSERT_TRUE(host.standIn.waitFor("printed=", 60000, &done));
  EXPECT_NE(std::string::npos, done.find(" failed=0")) << done;
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(host.standIn.waitFor("stdin=78", 20000)) << "the stop byte while the drive is full";
  std::string log = host.dir + "\\UlvaneWinservice.log", text;
  ASSERT_TRUE(readFile(log, &text));
  EXPECT_EQ("", text) << "nothing fitted";

  ASSERT_TRUE(DeleteFileA(filler.c_str()));
  ASSERT_TRUE(writeFile(standInDir + "\\go", ""));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(0u, status.dwWin32ExitCode);
  EXPECT_EQ(0u, status.dwServiceSpecificExitCode);
  ASSERT_TRUE(readFile(log, &text));
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(text, &lines)) << text;
  ASSERT_EQ(2u, lines.size()) << text;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, lostLine)) << lines[0];
  unsigned long long lost = strtoull(m[1].str().c_str(), nullptr, 10);
  EXPECT_GE(lost, printed) << "all the output and the start line";
  EXPECT_LT(lost, printed + 200);
  EXPECT_TRUE(std::regex_match(lines[1], stoppedLine)) << lines[1];
  removeTree(standInDir);
}

// The drive fills while the server's output streams: the last write that
// fits in the log ends within a line. Once there is room again, the line
// that says how much was lost begins on a line of its own all the same.
TEST_F(FullDrive, TheLostOutputLineBeginsOnALineOfItsOwnAfterALineTheFullDriveCut) {
  ASSERT_TRUE(makeDirectories(drive + "\\Ulvane"));
  std::string standInDir = freshDirectory("Ulvane cut line stand-in");
  HostCopy host(HostPlacement{drive + "\\Ulvane", standInDir});
  ASSERT_TRUE(host.writeStandInSettings());
  const unsigned long long printed = 1024 * 1024;
  ASSERT_TRUE(host.standIn.setBehaviour("print-bytes=" + std::to_string(printed) +
                                        "\nprint-when=print\nstdin=obey\nstop-when=go\n"));
  ASSERT_EQ(0u, host.run("-install").out.find("Successfully installed"));

  // The start line is in the log; then the drive fills, leaving the log only
  // what is left of the page its start line began.
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(host.standIn.waitFor("print-waits", 20000));
  const std::string filler = drive + "\\filler";
  ASSERT_TRUE(fill(filler));
  ASSERT_TRUE(writeFile(standInDir + "\\print", ""));
  std::string done;
  ASSERT_TRUE(host.standIn.waitFor("printed=", 60000, &done));
  EXPECT_NE(std::string::npos, done.find(" failed=0")) << done;
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(host.standIn.waitFor("stdin=78", 20000));
  ASSERT_TRUE(DeleteFileA(filler.c_str()));
  ASSERT_TRUE(writeFile(standInDir + "\\go", ""));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));

  std::string text;
  ASSERT_TRUE(readFile(host.dir + "\\UlvaneWinservice.log", &text));
  std::vector<std::string> lines;
  ASSERT_TRUE(logLines(text, &lines)) << text.substr(0, 300);
  ASSERT_GE(lines.size(), 4u) << text.substr(0, 300);
  EXPECT_TRUE(std::regex_match(lines[0], startLine)) << lines[0];
  const size_t last = lines.size() - 1;
  // The lines that fitted, the last of them cut, ended by the host.
  for (size_t i = 1; i + 2 < last; ++i) {
    long number = -1;
    EXPECT_TRUE(standInLine(lines[i], &number) && number == static_cast<long>(i) - 1) << lines[i];
  }
  const std::string& cut = lines[last - 2];
  long number = -1;
  EXPECT_TRUE(cut.compare(0, 4, "out ") == 0 && !standInLine(cut, &number)) << "a cut line: " << cut;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[last - 1], m, lostLine)) << lines[last - 1];
  unsigned long long lost = strtoull(m[1].str().c_str(), nullptr, 10);
  EXPECT_LT(lost, printed);
  EXPECT_GT(lost, printed - 8192) << "the log's page held the rest";
  EXPECT_TRUE(std::regex_match(lines[last], stoppedLine)) << lines[last];
  removeTree(standInDir);
}

}  // namespace
