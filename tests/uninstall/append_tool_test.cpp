// append_uninstall_data as an installer author runs it: the block lands at the
// end of the executable, and a bad description or file changes nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "little_endian.h"
#include "signed_append.h"
#include "synthetic_signature.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"
#include "uninstall_lists.h"

#ifndef ULVANE_APPEND_TOOL
#error "ULVANE_APPEND_TOOL must name the built append_uninstall_data"
#endif

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct ToolResult {
  int status;
  std::string err;
};

// CTest runs each case as a process of its own, at the same time as the
// others: each case has its own error file.
ToolResult runTool(const std::string& arguments) {
  std::string errFile = ::testing::TempDir() + "append_tool_test." +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".err";
  int status = std::system((std::string(ULVANE_APPEND_TOOL) + " " + arguments + " >/dev/null 2>" + errFile).c_str());
  return {status, readAll(errFile)};
}

const std::string kImage = std::string("MZ image bytes\0\x01\x02", 17);

// The names in `dir` that begin with `prefix`.
std::vector<std::string> namesBeginning(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

}  // namespace

TEST(AppendTool, AppendsTheEncodedBlockAtTheImageSize) {
  std::string exe = ::testing::TempDir() + "append_tool_test.exe";
  std::string description = ::testing::TempDir() + "append_tool_test.txt";
  writeAll(exe, kImage);
  const std::string text = "file\tbin\\start.cmd\t1\ngroup\tStart Server\tbin\\start.cmd\ndir\tbin\n";
  writeAll(description, text);
  ToolResult run = runTool("'" + exe + "' '" + description + "'");
  ASSERT_EQ(0, run.status) << run.err;

  UninstallDescription d;
  ASSERT_TRUE(parseUninstallDescription(text, d, nullptr));
  std::string block;
  ASSERT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(kImage.size()), block));
  EXPECT_EQ(kImage + block, readAll(exe));
  UninstallData data;
  ASSERT_TRUE(readUninstallData(exe.c_str(), data));
  EXPECT_EQ(std::vector<std::string>{"bin\\start.cmd"}, namesOf(data.fileNames));
  // The new file was written beside it and took its place: nothing else is
  // left there.
  EXPECT_EQ(std::vector<std::string>{"append_tool_test.exe"}, namesBeginning(::testing::TempDir(), "append_tool_test.exe"));
}

// A description saved by an editor as UTF-8, with its byte order mark and
// CR LF line ends, is read as the same records.
TEST(AppendTool, TakesADescriptionWithAByteOrderMark) {
  std::string exe = ::testing::TempDir() + "append_tool_test_bom.exe";
  std::string description = ::testing::TempDir() + "append_tool_test_bom.txt";
  writeAll(exe, kImage);
  writeAll(description, "\xEF\xBB\xBF" "file\treadme.txt\r\ndir\tbin\r\n");
  ToolResult run = runTool("'" + exe + "' '" + description + "'");
  ASSERT_EQ(0, run.status) << run.err;
  UninstallData data;
  ASSERT_TRUE(readUninstallData(exe.c_str(), data));
  EXPECT_EQ(std::vector<std::string>{"readme.txt"}, namesOf(data.fileNames));
  EXPECT_EQ(std::vector<std::string>{"bin"}, namesOf(data.directoryNames));
}

TEST(AppendTool, ErrorsLeaveTheExecutableUnchanged) {
  std::string dir = ::testing::TempDir();
  std::string exe = dir + "append_tool_test_unchanged.exe";
  std::string good = dir + "append_tool_good.txt";
  std::string bad = dir + "append_tool_bad.txt";
  std::string outside = dir + "append_tool_outside.txt";
  std::string drive = dir + "append_tool_drive.txt";
  writeAll(good, "dir\tbin\n");
  writeAll(bad, "dir\tbin\nfile\tx.txt\t300\n");
  writeAll(outside, "dir\tbin\n\nfile\t..\\..\\windows\\win.ini\n");
  writeAll(drive, "# a comment\ndir\tC:\\Windows\n");
  struct Case {
    const char* what;
    std::string arguments;
    const char* message;  // a part of the error text
  } cases[] = {
      {"bad line", "'" + exe + "' '" + bad + "'", "line 2, field 3: the flag is a number from 0 to 255"},
      {"a name outside", "'" + exe + "' '" + outside + "'", "line 3, field 2: the name has a \"..\" component"},
      {"a drive", "'" + exe + "' '" + drive + "'", "line 2, field 2: the name holds a colon"},
      {"missing description", "'" + exe + "' '" + dir + "no such description.txt'", "cannot read the description"},
      {"missing executable", "'" + dir + "no such.exe' '" + good + "'", "cannot open the executable"},
      {"no arguments", "", "usage:"},
      {"one argument", "'" + exe + "'", "usage:"},
  };
  for (const Case& c : cases) {
    writeAll(exe, kImage);
    ToolResult run = runTool(c.arguments);
    EXPECT_NE(0, run.status) << c.what;
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
    EXPECT_EQ(kImage, readAll(exe)) << c.what;
  }
  // An executable beside which nothing can be written (a file system that
  // takes no new file) is left as it was, and the run says why.
  const std::string readOnly = "/proc/version";
  const std::string before = readAll(readOnly);
  ASSERT_FALSE(before.empty());
  ToolResult run = runTool("'" + readOnly + "' '" + good + "'");
  EXPECT_NE(0, run.status);
  EXPECT_NE(std::string::npos, run.err.find("cannot write the new \"/proc/version\" beside it")) << run.err;
  EXPECT_EQ(before, readAll(readOnly));
}

// A PE image without a signature gets the plain append, byte for byte; a
// signed one the block inside its signature; one whose signature cannot take
// it is refused and left as it was.
TEST(AppendTool, PlacesTheBlockInsideASignatureAndRefusesOneItCannotRead) {
  std::string dir = ::testing::TempDir();
  std::string exe = dir + "append_tool_test_signed.exe";
  std::string description = dir + "append_tool_signed.txt";
  const std::string text = "file\tbin\\start.cmd\t1\ndir\tbin\n";
  writeAll(description, text);
  UninstallDescription d;
  ASSERT_TRUE(parseUninstallDescription(text, d, nullptr));

  const std::string unsignedImage = synthetic_signature::signedImage(std::string());
  writeAll(exe, unsignedImage);
  ToolResult run = runTool("'" + exe + "' '" + description + "'");
  ASSERT_EQ(0, run.status) << run.err;
  std::string block;
  ASSERT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(unsignedImage.size()), block));
  EXPECT_EQ(unsignedImage + block, readAll(exe));

  const std::string signedImage = synthetic_signature::signedImage();
  writeAll(exe, signedImage);
  run = runTool("'" + exe + "' '" + description + "'");
  ASSERT_EQ(0, run.status) << run.err;
  std::string expected;
  ASSERT_EQ(SignedAppend::placed, placeInsideSignature(signedImage, d, expected, nullptr));
  EXPECT_EQ(expected, readAll(exe));
  UninstallData data;
  ASSERT_TRUE(readUninstallData(exe.c_str(), data));
  EXPECT_EQ(std::vector<std::string>{"bin\\start.cmd"}, namesOf(data.fileNames));

  // Run again with a smaller description: the file shrinks to the new block.
  const std::string placedOnce = readAll(exe);
  const std::string smaller = dir + "append_tool_signed_smaller.txt";
  writeAll(smaller, "dir\tbin\n");
  run = runTool("'" + exe + "' '" + smaller + "'");
  ASSERT_EQ(0, run.status) << run.err;
  UninstallDescription smallerDescription;
  smallerDescription.directories.push_back("bin");
  ASSERT_EQ(SignedAppend::placed, placeInsideSignature(signedImage, smallerDescription, expected, nullptr));
  ASSERT_LT(expected.size(), placedOnce.size());
  EXPECT_EQ(expected, readAll(exe));

  // A signed file already appended to after its signature, as before this
  // tool knew signatures: its table no longer ends the file.
  const std::string appendedAfter = signedImage + block;
  writeAll(exe, appendedAfter);
  run = runTool("'" + exe + "' '" + description + "'");
  EXPECT_NE(0, run.status);
  EXPECT_NE(std::string::npos, run.err.find("is signed, but its certificate table does not end the file")) << run.err;
  EXPECT_EQ(appendedAfter, readAll(exe));

  std::string unreadable = signedImage;
  unreadable[readLittleEndian32(reinterpret_cast<const unsigned char*>(signedImage.data()) +
                                synthetic_signature::securityEntryAt) +
             9] = static_cast<char>(0x80);  // an indefinite length
  writeAll(exe, unreadable);
  run = runTool("'" + exe + "' '" + description + "'");
  EXPECT_NE(0, run.status);
  EXPECT_NE(std::string::npos, run.err.find("its signature is not a PKCS#7 SignedData in DER")) << run.err;
  EXPECT_EQ(unreadable, readAll(exe));
}
