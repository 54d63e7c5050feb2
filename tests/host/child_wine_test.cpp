// The Java process's command line and what a start failure prints, through
// the real program's console runs.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

// PATH of the test process, from which the tests build the expected library path. An unset
// variable leaves the zeroed buffer alone and gives an empty string; a longer value than the
// buffer holds would not be read.
std::string hostPath() {
  char path[8192] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  return path;
}

// A value in double quotes as the Java launcher's C runtime reads it back
// whole: the backslashes before the closing quote doubled (the stock PATH
// of this prefix ends in one).
std::string quoted(const std::string& value) {
  size_t end = value.find_last_not_of('\\') + 1;
  return "\"" + value + std::string(value.size() - end, '\\') + "\"";
}

// The first word is plain java whichever executable is started; the real one follows -javaexe.
// Double quotes inside a value are not escaped here, so the test whose PATH contains them compares
// the parsed arguments instead of this line.
std::string commandLine(const std::string& directory, const std::string& path, const std::string& ini,
                        const std::string& javaExe, bool service) {
  return "java -Djava.library.path=" + quoted(directory + ";" + path) + " pernhalt.tools.ServerManager -c " +
         quoted(ini) + " -javaexe " + quoted(javaExe) + " -read" + (service ? " -service" : "");
}

TEST(JavaCommandLine, InteractiveRunFromADirectoryWithBlanks) {
  HostCopy host("host dir with blanks");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  // The first word selects the run in any letter case. The -install after it must change neither
  // the output nor the Java command line.
  ProcessResult r = host.run("-Interactive ignored -install");
  // A console run ends with 1 even when the Java process was started, so the empty outputs and the
  // recorded line are what tell this run from a start failure.
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(commandLine(host.dir, hostPath(), host.ini, host.standIn.exePath(), false), host.standIn.value("cmdline"));
}

TEST(JavaCommandLine, WithoutPathTheLibraryPathEndsInADot) {
  HostCopy host("host no path");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  std::string path = hostPath();
  // A null value deletes the variable, an empty one sets it to nothing; both must put a dot after
  // the semicolon.
  for (const char* value : {"", static_cast<const char*>(nullptr)}) {
    // Without this the second pass could compare the line recorded by the first.
    host.standIn.clearRecord();
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", value));
    ProcessResult r = host.run("-interactive");
    // Restored before the checks, since the change applies to the whole test process and later
    // runs would inherit it.
    SetEnvironmentVariableA("PATH", path.c_str());
    EXPECT_EQ(1u, r.exitCode);
    EXPECT_EQ(commandLine(host.dir, ".", host.ini, host.standIn.exePath(), false), host.standIn.value("cmdline"));
  }
}

TEST(JavaCommandLine, AHostInTheRootDirectoryKeepsItsBackslash) {
  std::string dir = freshDirectory("root host stand in");
  StandIn standIn(dir);
  ASSERT_TRUE(standIn.setBehaviour("lifetime-ms=0\n"));
  ASSERT_TRUE(copyFileTo(builtFile("UlvaneWinservice.exe"), "C:\\UlvaneWinservice.exe"));
  ASSERT_TRUE(writeFile("C:\\UlvaneWinservice.ini",
                        "javapath: " + dir + "\njavaexe: " + standIn.exePath() + "\nclasspath: C:\\a.jar\n"));
  // Also shows that a slash and capitals work as well as -interactive.
  ProcessResult r = runProcess("C:\\UlvaneWinservice.exe /INTERACTIVE", "C:\\");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(commandLine("C:\\", hostPath(), "C:\\UlvaneWinservice.ini", standIn.exePath(), false),
            standIn.value("cmdline"));
}

// What the Java launcher's C runtime makes of the line: the stand-in's argv.
std::vector<std::string> expectedArguments(const std::string& libraryPath, const std::string& ini,
                                           const std::string& javaExe, bool service) {
  std::vector<std::string> arguments = {"java", "-Djava.library.path=" + libraryPath,
                                        "pernhalt.tools.ServerManager", "-c", ini, "-javaexe", javaExe, "-read"};
  if (service) arguments.push_back("-service");
  return arguments;
}

// The stock PATH of Windows 10 from 1809 on ends in a backslash; an entry
// may be written in double quotes. Each comes through whole, the main class
// an argument of its own.
TEST(JavaCommandLine, EveryPathReachesTheJavaProcessAsOneArgument) {
  HostCopy host("host odd path");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  // path is set for the host, received is what must arrive after the host's directory in the
  // library path. Quotes around an entry disappear but the backslash before the closing one stays,
  // and percent signs are passed on unexpanded.
  struct Case {
    const char* path;
    const char* received;
  } cases[] = {
      {"C:\\windows\\system32;C:\\windows;C:\\Windows\\System32\\OpenSSH\\",
       "C:\\windows\\system32;C:\\windows;C:\\Windows\\System32\\OpenSSH\\"},
      {"C:\\windows;C:\\tools\\\\", "C:\\windows;C:\\tools\\\\"},
      {"C:\\windows;\"C:\\Program Files\\Tool\\\";C:\\bin", "C:\\windows;C:\\Program Files\\Tool\\;C:\\bin"},
      {"\"C:\\Program Files\\Tool\"", "C:\\Program Files\\Tool"},
      {"%SystemRoot%\\system32;C:\\100% sure ;C:\\windows", "%SystemRoot%\\system32;C:\\100% sure ;C:\\windows"},
  };
  std::string path = hostPath();
  for (const Case& c : cases) {
    host.standIn.clearRecord();
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", c.path));
    ProcessResult r = host.run("-interactive");
    SetEnvironmentVariableA("PATH", path.c_str());
    EXPECT_EQ(1u, r.exitCode) << c.path;
    EXPECT_EQ("", r.err) << c.path;
    EXPECT_EQ(expectedArguments(host.dir + ";" + c.received, host.ini, host.standIn.exePath(), false),
              host.standIn.arguments())
        << c.path;
  }
}

// A service's environment is the system's: under this prefix's Service
// Control Manager, the stock PATH of Windows 10 and later, which ends in a
// backslash (scripts/wine.sh sets it before the prefix boots).
TEST(JavaCommandLine, AServiceRunWhosePathEndsInABackslash) {
  HostCopy host("host service path");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("stdin=obey\n"));
  ProcessResult install = host.run("-install");
  ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
  ASSERT_TRUE(startService(hostServiceName));
  ASSERT_TRUE(host.standIn.waitFor("started", 20000));

  // The Java process's PATH is the Java directory, then the service's own.
  std::string javaPath;
  // Comparing five characters, equals sign included, keeps PATHEXT from matching.
  for (const std::string& entry : host.standIn.environment())
    if (entry.compare(0, 5, "PATH=") == 0) javaPath = entry.substr(5);
  // Cutting off this front recovers the service's own PATH, which the test process cannot read
  // from its own environment.
  std::string front = host.standInDirectory() + ";";
  ASSERT_EQ(0u, javaPath.find(front)) << javaPath;
  std::string servicePath = javaPath.substr(front.size());
  ASSERT_GT(servicePath.size(), 9u);
  EXPECT_EQ("\\OpenSSH\\", servicePath.substr(servicePath.size() - 9)) << servicePath;
  EXPECT_EQ(expectedArguments(host.dir + ";" + servicePath, host.ini, host.standIn.exePath(), true),
            host.standIn.arguments());

  SERVICE_STATUS status = {};
  // The service is stopped and waited for while host still exists, so the run does not outlast the
  // test's objects.
  EXPECT_TRUE(controlService(hostServiceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(hostServiceName, SERVICE_STOPPED, 20000));
}

TEST(StartFailure, PrintsTheExecutableTheCommandLineAndTheSystemText) {
  HostCopy host("start failure");
  // The directory exists and only the file is missing, which is why the system text below is that
  // of ERROR_FILE_NOT_FOUND.
  std::string missing = host.dir + "\\no such java.exe";
  ASSERT_TRUE(host.writeSettings("javapath: " + host.dir + "\njavaexe: " + missing + "\nclasspath: C:\\a.jar\n"));
  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  std::string line = commandLine(host.dir, hostPath(), host.ini, missing, false);
  EXPECT_EQ(asWritten("Failed to start " + missing + " " + line + "\n" + systemText(ERROR_FILE_NOT_FOUND) + "\n"),
            r.err);
  EXPECT_EQ("", r.out);
}

TEST(StartFailure, AMissingCurrentDirectoryIsAStartFailureToo) {
  HostCopy host("start failure cwd");
  ASSERT_TRUE(host.writeStandInSettings("homedir: C:\\no such home\n"));
  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  // The message names the executable although the directory is what is missing, so only its front
  // is compared.
  EXPECT_EQ(0u, r.err.find("Failed to start " + host.standIn.exePath() + " java -Djava.library.path="));
  EXPECT_TRUE(host.standIn.record().empty());
}

TEST(StartFailure, TheShutdownTestGivesUpAtOnceInsteadOfReportingSuccess) {
  HostCopy host("shutdown test failure");
  std::string missing = host.dir + "\\missing.exe";
  ASSERT_TRUE(host.writeSettings("javapath: " + host.dir + "\njavaexe: " + missing + "\nclasspath: C:\\a.jar\n"));
  // The limit of 20 seconds is far below the two minutes that a started shutdown test waits, so a
  // host that waited anyway would time out.
  ProcessResult r = host.run("-interactiveshutdown", 20000);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Processing interactive shutdown test.\n"
                      "Shutdown test abandoned: the server could not be started.\n"),
            r.out);
  EXPECT_EQ(0u, r.err.find("Failed to start " + missing + " "));
  // The shutdown test starts Java with -service, unlike a plain interactive run, and the line
  // break shows that nothing follows it.
  EXPECT_NE(std::string::npos, r.err.find(" -read -service\r\n"));
}

}  // namespace
