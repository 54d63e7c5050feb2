// The native method as a JVM finds and calls it.
#include <gtest/gtest.h>

#include "shim_names.h"
#include "stdcall_probe.h"
#include "test_support.h"

using ulvane_test::builtFile;

class ShimNativeMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(builtFile(kShimFile).c_str());
    ASSERT_TRUE(module_ != nullptr) << GetLastError();
  }
  void* find(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

  HMODULE module_ = nullptr;
};

TEST_F(ShimNativeMethod, FoundUnderTheDecoratedNameAndOrdinalOneOnly) {
  void* byName = find(kDecoratedName);
  ASSERT_TRUE(byName != nullptr);
  EXPECT_EQ(byName, find(MAKEINTRESOURCEA(1)));
  EXPECT_EQ(nullptr, find(kUndecoratedName));
  EXPECT_EQ(nullptr, find(MAKEINTRESOURCEA(2)));
}

TEST_F(ShimNativeMethod, CalledTwiceWithNullArgumentsSucceedsBothTimes) {
  NativeMethod method = reinterpret_cast<NativeMethod>(find(kDecoratedName));
  ASSERT_TRUE(method != nullptr);
  EXPECT_NE(0, method(nullptr, nullptr));
  EXPECT_NE(0, method(nullptr, nullptr));
}

TEST_F(ShimNativeMethod, RemovesItsEightBytesOfArgumentsAsStdcall) {
  const void* method = find(kDecoratedName);
  ASSERT_TRUE(method != nullptr);
  const DWORD nullArguments[2] = {0, 0};
  StdcallResult result = callStdcall(method, nullArguments, 2);
  EXPECT_NE(0u, result.value);
  EXPECT_EQ(8u, result.bytesRemoved);
}
