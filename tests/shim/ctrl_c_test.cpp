// Real Ctrl+C events against a process that has loaded the shim and, or not,
// called its native method. The child's own observer handler, registered last,
// tells the test that the event arrived; what happens next is up to the shim's
// handler or, without one, the default handler that ends the process.
#include <gtest/gtest.h>

#include <string>

#include "console_session.h"
#include "shim_names.h"
#include "test_support.h"

using ulvane_test::builtFile;

namespace {

struct CtrlCCase {
  const char* name;
  const char* steps;  // what the child does to the DLL (console_event_child.cpp)
  bool survives;
};

const CtrlCCase ctrlCCases[] = {
    {"LoadedOnly", "load", false},
    {"LoadedAndFreed", "load free", false},
    {"NativeMethodCalled", "load call", true},
    // The library keeps itself loaded once its handler is registered, so the
    // handler is still there, and still answers, after the JVM lets go of it.
    {"NativeMethodCalledThenLibraryFreed", "load call free", true},
};

void PrintTo(const CtrlCCase& c, std::ostream* out) { *out << '"' << c.steps << '"'; }

// Ended by the default handler: exit code 0 on Wine, STATUS_CONTROL_C_EXIT on Windows.
bool endedByCtrlC(DWORD exitCode) { return exitCode == 0 || exitCode == 0xC000013Au; }

}  // namespace

class ShimCtrlC : public ::testing::TestWithParam<CtrlCCase> {};

TEST_P(ShimCtrlC, ProcessLivesOnlyWhenTheNativeMethodWasCalled) {
  const CtrlCCase& c = GetParam();
  ASSERT_TRUE(takeOwnConsole()) << GetLastError();
  std::string stem = "UlvaneShimCtrlC." + std::to_string(GetCurrentProcessId());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (stem + ".ready").c_str());
  HANDLE seen = CreateEventA(nullptr, TRUE, FALSE, (stem + ".seen").c_str());
  ASSERT_TRUE(ready && seen);

  ConsoleChild child;
  ASSERT_TRUE(child.start("\"" + builtFile("console_event_child.exe") + "\" " + stem + " \"" + builtFile(kShimFile) +
                          "\" " + c.steps))
      << GetLastError();
  HANDLE readyOrEnded[2] = {ready, child.handle()};
  DWORD exitCode = 0;
  if (WaitForMultipleObjects(2, readyOrEnded, FALSE, 20000) != WAIT_OBJECT_0) {
    child.endsWithin(0, &exitCode);
    FAIL() << "the child did not get ready, exit code " << exitCode;
  }

  ASSERT_TRUE(sendCtrlC()) << GetLastError();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(seen, 20000)) << "the Ctrl+C never reached the child";
  // The shim's handler, or the default one, runs straight after the observer.
  bool ended = child.endsWithin(c.survives ? 3000 : 20000, &exitCode);
  if (c.survives) {
    EXPECT_FALSE(ended) << "ended with exit code " << std::hex << exitCode;
  } else {
    ASSERT_TRUE(ended) << "the Ctrl+C did not end the process";
    EXPECT_TRUE(endedByCtrlC(exitCode)) << std::hex << exitCode;
  }
  CloseHandle(ready);
  CloseHandle(seen);
}

INSTANTIATE_TEST_SUITE_P(Steps, ShimCtrlC, ::testing::ValuesIn(ctrlCCases),
                         [](const ::testing::TestParamInfo<CtrlCCase>& info) { return info.param.name; });
