// The uninstall data on real executables under Wine: appended by the Windows
// build of append_uninstall_data, read back by readUninstallData, also while the
// executable runs and while another handle has it open for writing.
#include <gtest/gtest.h>

#include <string>

#include "executable_image.h"
#include "test_support.h"
#include "uninstall_data.h"
#include "uninstall_lists.h"

#ifndef ULVANE_FIXTURE_DIR
#error "ULVANE_FIXTURE_DIR must name tests/uninstall/fixtures"
#endif

using namespace ulvane_test;

namespace {

std::string shippedDescription() { return winPath(ULVANE_FIXTURE_DIR "/shipped_install.txt"); }

ProcessResult appendData(const std::string& executable, const std::string& description) {
  return runProcess("\"" + builtFile("append_uninstall_data.exe") + "\" \"" + executable + "\" \"" + description + "\"");
}

uint32_t wordAt(const std::string& bytes, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void expectShippedLists(const UninstallData& data) {
  std::vector<std::string> fileNames = namesOf(data.fileNames);
  ASSERT_EQ(87u, fileNames.size());
  EXPECT_EQ("UlvaneWinservice.exe", fileNames.front());
  EXPECT_EQ("samples\\build.xml", fileNames.back());
  EXPECT_EQ((std::vector<std::string>{"scripts", "config", "libs", "docs", "samples", "logs"}),
            namesOf(data.directoryNames));
}

}  // namespace

TEST(UninstallDataOnWindows, ToolAppendsTheShippedBlockAndTheReaderReadsIt) {
  std::string exe = freshDirectory("uninstall data") + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), exe));
  std::string image;
  ASSERT_TRUE(readFile(exe, &image));

  ProcessResult run = appendData(exe, shippedDescription());
  ASSERT_TRUE(run.started);
  ASSERT_EQ(0u, run.exitCode) << run.err;
  std::string appended;
  ASSERT_TRUE(readFile(exe, &appended));
  ASSERT_EQ(image.size() + 3049, appended.size());
  EXPECT_EQ(image, appended.substr(0, image.size()));
  EXPECT_EQ(image.size(), wordAt(appended, appended.size() - 20));  // dataOffset

  UninstallData data;
  ASSERT_TRUE(readUninstallData(exe.c_str(), data));
  expectShippedLists(data);
}

TEST(UninstallDataOnWindows, ReadsTheImageOfARunningProgram) {
  std::string dir = freshDirectory("running uninstaller");
  StandIn program(dir);
  ASSERT_TRUE(program.setBehaviour("stdin=ignore\nlifetime-ms=30000\n"));
  ASSERT_EQ(0u, appendData(program.exePath(), shippedDescription()).exitCode);

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string cmd = "\"" + program.exePath() + "\"";
  ASSERT_TRUE(CreateProcessA(program.exePath().c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                             &pi));
  EXPECT_TRUE(program.waitFor("started", 10000));
  EXPECT_FALSE(DeleteFileA(program.exePath().c_str())) << "the image is not in use";

  UninstallData data;
  EXPECT_TRUE(readUninstallData(program.exePath().c_str(), data));
  expectShippedLists(data);

  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST(UninstallDataOnWindows, ReadsWhileAnotherHandleHasTheFileOpenForWriting) {
  std::string exe = freshDirectory("shared uninstaller") + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), exe));
  ASSERT_EQ(0u, appendData(exe, shippedDescription()).exitCode);
  HANDLE writer = CreateFileA(exe.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  UninstallData data;
  EXPECT_TRUE(readUninstallData(exe.c_str(), data));
  expectShippedLists(data);
  CloseHandle(writer);
}

TEST(UninstallDataOnWindows, MissingPlainAndShortFilesAreRefused) {
  std::string dir = freshDirectory("no uninstall data");
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), dir + "\\plain.exe"));
  ASSERT_TRUE(writeFile(dir + "\\short.exe", std::string(19, '\0')));
  std::string good = dir + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), good));
  ASSERT_EQ(0u, appendData(good, shippedDescription()).exitCode);
  // A file of 2 GB (sparse: it takes no room) is refused without being read.
  HANDLE huge = CreateFileA((dir + "\\huge.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, huge);
  LONG high = 0;
  ASSERT_NE(INVALID_SET_FILE_POINTER, SetFilePointer(huge, static_cast<LONG>(0x80000000u), &high, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(huge));
  CloseHandle(huge);
  for (const char* name : {"\\missing.exe", "\\plain.exe", "\\short.exe", "\\huge.exe", ""}) {
    UninstallData data;
    ASSERT_TRUE(readUninstallData(good.c_str(), data));  // lists a refusal must empty
    EXPECT_FALSE(readUninstallData((dir + name).c_str(), data)) << name;
    EXPECT_TRUE(isEmpty(data)) << name;
  }
}

// The deliverables ship stripped: nothing follows the last section, so the
// image ends exactly at the end of the file, where the tool puts dataOffset.
TEST(UninstallDataOnWindows, ABuiltExecutableEndsWhereItsImageEnds) {
  // A build usually ends in the zero padding of its last section, which reads
  // as the trailer of an empty block at offset 0; whether a build does
  // depends on how its last section's bytes fall. Either way the image ends
  // at the file's end, and a copy to which nothing was appended is refused.
  int padded = 0;
  for (const char* name : {"UlvaneUninstall.exe", "stand_in_server.exe"}) {
    std::string image;
    ASSERT_TRUE(readFile(builtFile(name), &image)) << name;
    if (image.substr(image.size() - 20) == std::string(20, '\0')) ++padded;
    uint64_t end = 0;
    EXPECT_EQ(ImageEnd::found, findImageEnd(reinterpret_cast<const unsigned char*>(image.data()), image.size(), end))
        << name;
    EXPECT_EQ(image.size(), end) << name;
    UninstallData data;
    EXPECT_FALSE(decodeUninstallData(reinterpret_cast<const unsigned char*>(image.data()), image.size(), data))
        << name;
  }
  // The case the rule is there for is met by one of them at least.
  EXPECT_GE(padded, 1) << "no build ends in zero padding";
}

TEST(UninstallDataOnWindows, ToolRefusesABadDescriptionAndLeavesTheExecutable) {
  std::string dir = freshDirectory("bad description");
  std::string exe = dir + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), exe));
  ASSERT_TRUE(writeFile(dir + "\\bad.txt", "file\tbin\\start.cmd\t1\r\ngroup\tonly a caption\r\n"));
  std::string before;
  ASSERT_TRUE(readFile(exe, &before));
  ProcessResult run = appendData(exe, dir + "\\bad.txt");
  EXPECT_NE(0u, run.exitCode);
  EXPECT_NE(std::string::npos, run.err.find("line 2")) << run.err;
  std::string after;
  ASSERT_TRUE(readFile(exe, &after));
  EXPECT_EQ(before, after);
}
