// The native method as a JVM finds and calls it.
#include <gtest/gtest.h>

#include "shim_names.h"
#ifndef _WIN64
#include "stdcall_probe.h"
#endif
#include "test_support.h"

using ulvane_test::builtFile;

// SetUp loads the DLL anew for each test's own fixture object. When its fatal assertion fails,
// gtest skips the test body, so the tests use module_ without checking it.
class ShimNativeMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(builtFile(kShimFile).c_str());
    ASSERT_TRUE(module_ != nullptr) << GetLastError();
  }
  void* find(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

  HMODULE module_ = nullptr;
};

TEST_F(ShimNativeMethod, FoundUnderItsFlavoursNameAndOrdinalOneOnly) {
  void* byName = find(kExportName);
  ASSERT_TRUE(byName != nullptr);
  // MAKEINTRESOURCEA puts the number where a name pointer would go, so GetProcAddress searches by
  // ordinal; equal pointers prove both routes reach one entry point.
  EXPECT_EQ(byName, find(MAKEINTRESOURCEA(1)));
  EXPECT_EQ(nullptr, find(kOtherName));
  EXPECT_EQ(nullptr, find(MAKEINTRESOURCEA(2)));
}

TEST_F(ShimNativeMethod, CalledTwiceWithNullArgumentsSucceedsBothTimes) {
  NativeMethod method = reinterpret_cast<NativeMethod>(find(kExportName));
  ASSERT_TRUE(method != nullptr);
  EXPECT_NE(0, method(nullptr, nullptr));
  // The second call runs in the state the first one left behind, so a method that works only once
  // fails here.
  EXPECT_NE(0, method(nullptr, nullptr));
}

// 32-bit only: x86_64 has one calling convention, in which the caller owns the
// stack.
#ifndef _WIN64
TEST_F(ShimNativeMethod, RemovesItsEightBytesOfArgumentsAsStdcall) {
  const void* method = find(kDecoratedName);
  ASSERT_TRUE(method != nullptr);
  const DWORD nullArguments[2] = {0, 0};
  // Two DWORDs are the 8 bytes expected below.
  StdcallResult result = callStdcall(method, nullArguments, 2);
  EXPECT_NE(0u, result.value);
  EXPECT_EQ(8u, result.bytesRemoved);
}
#endif
