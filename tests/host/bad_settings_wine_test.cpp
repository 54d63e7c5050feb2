// The real program given settings files that are damaged, odd or at the
// limits of its fields. Each gets one clear outcome: a message and exit code
// 0 without starting anything, or a run whose Java process received exactly
// what the readable part of the file says (the stand-in records it). A write
// past a buffer would show as a crash or as a value other than these.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ulvane_test;
using namespace host_test;

namespace {

// Deterministic bytes of every value (or every value but the 0x1A that ends
// a text file), without a usable "key:" line.
std::string binaryGarbage(size_t size, bool withEndOfFile = true) {
  std::string bytes;
  unsigned state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    char byte = static_cast<char>(state >> 16);
    if (byte != '\x1a' || withEndOfFile) bytes += byte;
  }
  return bytes;
}

std::string withByte(const char* before, char byte, const char* after) { return before + std::string(1, byte) + after; }

TEST(BadSettingsFile, EndsTheProgramWithAMessageAndExitCode0) {
  struct Row {
    const char* name;
    std::string settings;
    const char* message;
  } rows[] = {
      {"binary garbage", binaryGarbage(8192), "javapath not specified in initialiation file\n"},
      {"a zero byte inside the key", withByte("java", '\0', "path: C:\\jdk\nclasspath: C:\\a.jar\n"),
       "javapath not specified in initialiation file\n"},
      {"0x1A before the class path", withByte("javapath: C:\\jdk\n", '\x1a', "classpath: C:\\a.jar\n"),
       "classpath not specified in initialiation file\n"},
      {"one line of 100,000 characters", std::string(100000, 'x') + "\n",
       "javapath not specified in initialiation file\n"},
  };
  for (const Row& row : rows) {
    HostCopy host("bad settings");
    ASSERT_TRUE(host.writeSettings(row.settings));
    ProcessResult r = host.run("-interactive", 10000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut) << row.name;
    EXPECT_EQ(0u, r.exitCode) << row.name;
    EXPECT_EQ(asWritten(row.message), r.err) << row.name;
    EXPECT_EQ("", r.out) << row.name;
    EXPECT_TRUE(host.standIn.record().empty()) << row.name;
  }
}

TEST(BadSettingsFile, ADirectoryInItsPlaceCannotBeOpened) {
  HostCopy host("settings directory");
  ASSERT_TRUE(makeDirectories(host.ini));
  ProcessResult r = host.run("-interactive", 10000);
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ(asWritten("Unable to open file " + host.ini + "\n"), r.err);
  EXPECT_TRUE(host.standIn.record().empty());
}

// Runs "-interactive" with a stand-in that ends at once.
class BadSettingsRun : public ::testing::Test {
 protected:
  HostCopy host{"bad settings run"};
  void SetUp() override { ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n")); }
  std::string environmentValue(const StandIn& standIn, const std::string& name) {
    for (const std::string& entry : standIn.environment())
      if (entry.compare(0, name.size() + 1, name + "=") == 0) return entry.substr(name.size() + 1);
    return "<absent>";
  }
  std::string javaExeArgument(const StandIn& standIn) {
    std::string line = standIn.value("cmdline");
    size_t at = line.find("-javaexe \"");
    if (at == std::string::npos) return "<none>";
    at += 10;
    return line.substr(at, line.find('"', at) - at);
  }
};

TEST_F(BadSettingsRun, OnlyTheReadablePartOfTheFileCounts) {
  std::string start = "javapath: " + host.dir + "\njavaexe: " + host.standIn.exePath() + "\n";
  struct Row {
    const char* name;
    std::string rest;
    std::string classPath;
  } rows[] = {
      {"a zero byte ends what its line says", withByte("classpath: C:\\a.jar", '\0', ";C:\\hidden.jar\n"),
       "C:\\a.jar"},
      {"a zero byte, then a line", withByte("classpath: C:\\a.jar\n", '\0', "classpath: C:\\b.jar\n"), "C:\\a.jar"},
      {"0x1A in the middle ends the file", withByte("classpath: C:\\a.jar\nhome", '\x1a', "dir: D:\\\nclasspath: x\n"),
       "C:\\a.jar"},
      {"a line of 4095 characters is whole", "classpath:" + std::string(4085, 'c') + "\n", std::string(4085, 'c')},
      {"a line of 4096 characters is whole", "classpath:" + std::string(4086, 'c') + "\n", std::string(4086, 'c')},
      // No part of it is a line of its own.
      {"a comment of 100,000 characters", "classpath: C:\\a.jar\n#" + std::string(99990, 'c') + "classpath: C:\\b\n",
       "C:\\a.jar"},
      {"binary garbage around the lines",
       binaryGarbage(3000, false) + "\nclasspath: C:\\a.jar\n" + binaryGarbage(3000, false),
       "C:\\a.jar"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(host.standIn.clearRecord());
    ASSERT_TRUE(host.writeSettings(start + row.rest));
    ProcessResult r = host.run("-interactive");
    EXPECT_EQ(1u, r.exitCode) << row.name;
    EXPECT_EQ("", r.err) << row.name;
    ASSERT_TRUE(host.standIn.waitFor("env-end", 5000)) << row.name;
    EXPECT_EQ(row.classPath, environmentValue(host.standIn, "CLASSPATH")) << row.name;
    EXPECT_EQ("C:\\", host.standIn.value("cwd")) << row.name;
  }
}

// A directory path of exactly `length` characters under the host's directory.
std::string pathOfLength(const std::string& base, size_t length) {
  return base + "\\" + std::string(length - base.size() - 1, 'd');
}

TEST_F(BadSettingsRun, ValuesOf255CharactersFitTheirFieldsAnd256AreRefused) {
  const std::string exeName = "\\stand_in_server.exe";
  struct Row {
    const char* key;
    size_t length;  // of the value
    bool fits;
  } rows[] = {
      {"javaexe", 255, true},   {"javaexe", 256, false},  {"homedir", 255, true},
      {"homedir", 256, false},  {"javapath", 255, true},  {"javapath", 256, false},
      // Without "javaexe" the derived "<javapath>java.exe" needs room too.
      {"derived", 247, true},   {"derived", 248, false},
  };
  for (const Row& row : rows) {
    std::string key = row.key, name = key + " " + std::to_string(row.length);
    std::string value, settings;
    const StandIn* started = &host.standIn;
    std::unique_ptr<StandIn> own;
    if (key == "javaexe") {
      std::string dir = pathOfLength(host.dir, row.length - exeName.size());
      ASSERT_TRUE(makeDirectories(dir));
      own.reset(new StandIn(dir));
      value = own->exePath();
      settings = "javapath: " + host.dir + "\njavaexe: " + value + "\n";
    } else if (key == "homedir") {
      value = pathOfLength(host.dir, row.length);
      ASSERT_TRUE(makeDirectories(value));
      settings = "javapath: " + host.dir + "\njavaexe: " + host.standIn.exePath() + "\nhomedir: " + value + "\n";
    } else if (key == "javapath") {
      value = pathOfLength(host.dir, row.length - 1) + "\\";
      settings = "javaexe: " + host.standIn.exePath() + "\njavapath: " + value + "\n";
    } else {
      // No program there: the failed start names the whole derived path (a
      // stand-in there could not keep its record within MAX_PATH).
      value = pathOfLength(host.dir, row.length - 1) + "\\";
      settings = "javapath: " + value + "\n";
      key = "javapath";
    }
    ASSERT_EQ(row.length, value.size()) << name;
    if (own) {
      ASSERT_TRUE(own->setBehaviour("lifetime-ms=0\n"));
      started = own.get();
    }
    ASSERT_TRUE(host.standIn.clearRecord());
    ASSERT_TRUE(host.writeSettings(settings + "classpath: C:\\a.jar\n"));
    ProcessResult r = host.run("-interactive");
    if (row.fits) {
      EXPECT_EQ(1u, r.exitCode) << name;
      if (std::string(row.key) == "derived") {
        EXPECT_EQ(0u, r.err.find("Failed to start " + value + "java.exe java -Djava.library.path=")) << r.err;
        continue;
      }
      EXPECT_EQ("", r.err) << name;
      ASSERT_TRUE(started->waitFor("env-end", 5000)) << name;
      if (std::string(row.key) == "javaexe") {
        EXPECT_EQ(value, javaExeArgument(*started)) << name;
      }
      if (std::string(row.key) == "homedir") {
        EXPECT_EQ(value, started->value("cwd")) << name;
      }
      if (std::string(row.key) == "javapath") {
        EXPECT_EQ(0u, environmentValue(*started, "PATH").find(value + ";")) << name;
      }
    } else {
      EXPECT_EQ(0u, r.exitCode) << name;
      EXPECT_EQ(asWritten("Value of " + key + " in " + host.ini + " is too long\n"), r.err) << name;
      EXPECT_TRUE(started->record().empty()) << name;
    }
  }
}

}  // namespace
