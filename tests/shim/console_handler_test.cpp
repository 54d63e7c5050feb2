// The handler inside the built DLL, answering each event code. Windows cannot
// be made to send most codes, so the DLL's import of SetConsoleCtrlHandler is
// pointed at a function of the test's that captures the handler the native
// method registers; the captured routine is then called directly.
#include <gtest/gtest.h>

#include "pe_image.h"
#include "shim_names.h"
#ifndef _WIN64
#include "stdcall_probe.h"
#endif
#include "test_support.h"

namespace {

struct Registration {
  int calls = 0;
  PHANDLER_ROUTINE handler = nullptr;
  BOOL add = FALSE;
  BOOL result = TRUE;  // what the captured call answers
};
Registration registration;

BOOL WINAPI captureRegistration(PHANDLER_ROUTINE handler, BOOL add) {
  ++registration.calls;
  registration.handler = handler;
  registration.add = add;
  return registration.result;
}

}  // namespace

class ShimConsoleHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    registration = Registration();
    module_ = LoadLibraryA(ulvane_test::builtFile(kShimFile).c_str());
    ASSERT_TRUE(module_ != nullptr) << GetLastError();
    method_ = reinterpret_cast<NativeMethod>(reinterpret_cast<void*>(GetProcAddress(module_, kExportName)));
    ASSERT_TRUE(method_ != nullptr);
    PeImage image;
    image.useModule(module_);
    slot_ = image.importSlot("KERNEL32.dll", "SetConsoleCtrlHandler");
    ASSERT_TRUE(slot_ != nullptr) << "the DLL does not import SetConsoleCtrlHandler";
    ASSERT_TRUE(replaceSlot(reinterpret_cast<void*>(&captureRegistration), &original_));
  }
  void TearDown() override {
    if (original_) replaceSlot(original_, nullptr);
  }

  bool replaceSlot(void* value, void** previous) {
    DWORD protection = 0;
    if (!VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection)) return false;
    if (previous) *previous = *slot_;
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return true;
  }

  HMODULE module_ = nullptr;
  NativeMethod method_ = nullptr;
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

TEST_F(ShimConsoleHandler, RegistrationResultIsReturnedUnchanged) {
  const BOOL results[] = {0, 1, 0x12345678, -1};
  for (BOOL result : results) {
    registration.result = result;
    EXPECT_EQ(result, method_(nullptr, nullptr)) << result;
    EXPECT_EQ(TRUE, registration.add);
  }
  EXPECT_EQ(4, registration.calls);
}

TEST_F(ShimConsoleHandler, AnswersEveryEventButShutdownAsHandled) {
  ASSERT_NE(0, method_(nullptr, nullptr));
  ASSERT_EQ(1, registration.calls);
  PHANDLER_ROUTINE handler = registration.handler;
  MEMORY_BASIC_INFORMATION region;
  ASSERT_NE(0u, VirtualQuery(reinterpret_cast<void*>(handler), &region, sizeof region));
  ASSERT_EQ(static_cast<void*>(module_), region.AllocationBase) << "the handler is not code of the DLL";

  // A second call registers the very same routine.
  ASSERT_NE(0, method_(nullptr, nullptr));
  EXPECT_EQ(handler, registration.handler);

  struct Answer {
    DWORD code;
    DWORD handled;
  };
  const Answer answers[] = {
      {CTRL_C_EVENT, TRUE},      {CTRL_BREAK_EVENT, TRUE},    {CTRL_CLOSE_EVENT, TRUE}, {3, TRUE}, {4, TRUE},
      {CTRL_LOGOFF_EVENT, TRUE}, {CTRL_SHUTDOWN_EVENT, FALSE}, {7, TRUE},               {0xFFFFFFFFu, TRUE},
  };
  for (const Answer& answer : answers) {
#ifdef _WIN64
    EXPECT_EQ(static_cast<BOOL>(answer.handled), handler(answer.code)) << "code " << answer.code;
#else
    // Called as Windows calls it, which also shows that it is stdcall.
    StdcallResult result = callStdcall(reinterpret_cast<const void*>(handler), &answer.code, 1);
    EXPECT_EQ(answer.handled, result.value) << "code " << answer.code;
    EXPECT_EQ(4u, result.bytesRemoved) << "code " << answer.code;
#endif
  }
}
