// The whole chain as installed: the service host, run with "-interactive" from
// a directory holding it, the DLL and its settings, starts the stand-in server
// manager; the stand-in loads the DLL from the first element of the
// -Djava.library.path on its command line and calls the native method, as the
// JVM would. A real Ctrl+C in their console must then leave it running; without
// the call the same Ctrl+C ends it, which shows the event does reach it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "console_session.h"
#include "shim_names.h"
#include "test_support.h"

using namespace ulvane_test;

namespace {

struct ChainCase {
  const char* name;
  bool callsNativeMethod;
};

const ChainCase chainCases[] = {
    {"NativeMethodCalled", true},
    {"NativeMethodNotCalled", false},
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class ShimChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ShimChain, CtrlCLeavesTheServerManagerRunningOnceTheHostStartedItWithTheShim) {
  const ChainCase& c = GetParam();
  std::string dir = freshDirectory("ulvane chain");
  ASSERT_FALSE(dir.empty());
  std::string host = dir + "\\UlvaneWinservice.exe";
  ASSERT_TRUE(copyFileTo(builtFile("UlvaneWinservice.exe"), host));
  ASSERT_TRUE(copyFileTo(builtFile(kShimFile), dir + "\\" + kShimFile));
  StandIn standIn(dir);
  ASSERT_TRUE(standIn.setBehaviour(c.callsNativeMethod ? std::string("load-shim=") + kShimFile + "\n" : ""));
  ASSERT_TRUE(writeFile(dir + "\\UlvaneWinservice.ini", "javapath: " + dir + "\r\njavaexe: " + standIn.exePath() +
                                                            "\r\nclasspath: " + dir + "\\server.jar\r\nhomedir: " +
                                                            dir + "\r\n"));

  ASSERT_TRUE(takeOwnConsole()) << GetLastError();
  ConsoleChild hostProcess;
  ASSERT_TRUE(hostProcess.start("\"" + host + "\" -interactive", dir)) << GetLastError();
  ASSERT_TRUE(standIn.waitFor("started", 20000)) << "the host did not start the stand-in";
  EXPECT_NE(std::string::npos, standIn.value("cmdline").find("-Djava.library.path=\"" + dir + ";"));
  if (c.callsNativeMethod) {
    std::string native = standIn.value("native");
    EXPECT_TRUE(!native.empty() && native != "0" && isdigit(static_cast<unsigned char>(native[0])))
        << "native=" << native;
  }
  DWORD standInId = strtoul(standIn.value("pid").c_str(), nullptr, 10);
  HANDLE server = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, standInId);
  ASSERT_TRUE(server != nullptr) << GetLastError();

  ASSERT_TRUE(sendCtrlC()) << GetLastError();
  EXPECT_TRUE(ownHandlerReached(20000)) << "the Ctrl+C was not delivered in this console";
  bool ended = WaitForSingleObject(server, c.callsNativeMethod ? 3000 : 20000) == WAIT_OBJECT_0;
  DWORD exitCode = 0;
  GetExitCodeProcess(server, &exitCode);
  EXPECT_EQ(!c.callsNativeMethod, ended) << "exit code " << std::hex << exitCode;
  if (!ended) TerminateProcess(server, 1);
  CloseHandle(server);
}

INSTANTIATE_TEST_SUITE_P(Chain, ShimChain, ::testing::ValuesIn(chainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });
