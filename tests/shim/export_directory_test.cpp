// The export directory and import table of the built DLL, read from the file.
#include <gtest/gtest.h>

#include "pe_image.h"
#include "shim_names.h"
#include "test_support.h"

using ulvane_test::builtFile;

// Only the name the JVM of this flavour looks for: decorated on 32-bit
// Windows, plain on 64-bit.
TEST(ShimExports, OnlyTheNativeMethodAtOrdinalOneUnderTheLibraryName) {
  PeImage image;
  ASSERT_TRUE(image.loadFile(builtFile(kShimFile)));
  PeImage::Exports exports;
  ASSERT_TRUE(image.exports(&exports));
  EXPECT_EQ(kShimFile, exports.moduleName);
  EXPECT_EQ(1u, exports.ordinalBase);
  EXPECT_EQ(1u, exports.functionCount);
  ASSERT_EQ(1u, exports.names.size());
  EXPECT_EQ(kExportName, exports.names[0].name);
  EXPECT_EQ(1u, exports.names[0].ordinal);
}

TEST(ShimExports, ImportsNothingButSystemLibraries) {
  PeImage image;
  ASSERT_TRUE(image.loadFile(builtFile(kShimFile)));
  std::vector<std::string> libraries = image.importedLibraries();
  ASSERT_FALSE(libraries.empty());
  for (const std::string& library : libraries)
    EXPECT_TRUE(_stricmp(library.c_str(), "KERNEL32.dll") == 0 || _stricmp(library.c_str(), "msvcrt.dll") == 0)
        << library;
}
