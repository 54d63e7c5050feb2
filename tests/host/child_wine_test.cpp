// The Java process's command line and what a start failure prints, through
// the real program's console runs.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>

using namespace ulvane_test;
using namespace host_test;

namespace {

std::string hostPath() {
  char path[8192] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  return path;
}

std::string commandLine(const std::string& directory, const std::string& path, const std::string& ini,
                        const std::string& javaExe, bool service) {
  return "java -Djava.library.path=\"" + directory + ";" + path + "\" pernhalt.tools.ServerManager -c \"" + ini +
         "\" -javaexe \"" + javaExe + "\" -read" + (service ? " -service" : "");
}

TEST(JavaCommandLine, InteractiveRunFromADirectoryWithBlanks) {
  HostCopy host("host dir with blanks");
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  ProcessResult r = host.run("-Interactive ignored -install");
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
  for (const char* value : {"", static_cast<const char*>(nullptr)}) {
    host.standIn.clearRecord();
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", value));
    ProcessResult r = host.run("-interactive");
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
  ProcessResult r = runProcess("C:\\UlvaneWinservice.exe /INTERACTIVE", "C:\\");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(commandLine("C:\\", hostPath(), "C:\\UlvaneWinservice.ini", standIn.exePath(), false),
            standIn.value("cmdline"));
}

TEST(StartFailure, PrintsTheExecutableTheCommandLineAndTheSystemText) {
  HostCopy host("start failure");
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
  EXPECT_EQ(0u, r.err.find("Failed to start " + host.standIn.exePath() + " java -Djava.library.path="));
  EXPECT_TRUE(host.standIn.record().empty());
}

TEST(StartFailure, TheShutdownTestGivesUpAtOnceInsteadOfReportingSuccess) {
  HostCopy host("shutdown test failure");
  std::string missing = host.dir + "\\missing.exe";
  ASSERT_TRUE(host.writeSettings("javapath: " + host.dir + "\njavaexe: " + missing + "\nclasspath: C:\\a.jar\n"));
  ProcessResult r = host.run("-interactiveshutdown", 20000);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Processing interactive shutdown test.\n"
                      "Shutdown test abandoned: the server could not be started.\n"),
            r.out);
  EXPECT_EQ(0u, r.err.find("Failed to start " + missing + " "));
  EXPECT_NE(std::string::npos, r.err.find(" -read -service\r\n"));
}

}  // namespace
