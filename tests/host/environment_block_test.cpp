/*
 * Feeds host environments to buildEnvironmentBlock and checks the block meant for the Java
 * process. Lists of strings are packed into the zero-separated form, passed through the call and
 * unpacked again, so most cases compare plain lists in order. The caller releases the returned
 * block with free.
 */
#include "environment_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty list gives a single zero byte.
std::string blockOf(const std::vector<std::string>& entries) {
  std::string block;
  for (const std::string& e : entries) block += e + '\0';
  return block + '\0';
}

std::vector<std::string> entriesOf(const char* block, size_t size) {
  std::vector<std::string> entries;
  size_t at = 0;
  while (at < size && block[at]) {
    entries.emplace_back(block + at);
    at += entries.back().size() + 1;
  }
  // at stands on the closing zero, so size must be one more.
  EXPECT_EQ(at + 1, size) << "one zero byte ends the block, exactly at its end";
  return entries;
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& host) {
  std::string hostBlock = blockOf(host);
  size_t size = 0;
  char* block = buildEnvironmentBlock(hostBlock.data(), "D:\\jdk\\bin\\", "C:\\a.jar;D:\\b.jar", &size);
  // EXPECT with a return, because ASSERT needs a function returning void.
  EXPECT_NE(nullptr, block);
  if (!block) return {};
  std::vector<std::string> entries = entriesOf(block, size);
  free(block);
  return entries;
}

TEST(ChildEnvironment, ClassPathFirstThenTheHostsVariablesWithTheJavaDirectoryBeforePath) {
  // Entries starting with an equals sign are dropped, CLASSPATH is replaced in any letter case,
  // and Path comes out as PATH in its old place.
  EXPECT_EQ((std::vector<std::string>{"CLASSPATH=C:\\a.jar;D:\\b.jar", "ALPHA=1", "PATH=D:\\jdk\\bin\\;D:\\WINNT",
                                      "windir=D:\\WINNT", "EMPTY="}),
            childEnvironment({"=C:=C:\\work", "ALPHA=1", "Path=D:\\WINNT", "CLASSPATH=old.jar", "=ExitCode=0",
                              "windir=D:\\WINNT", "classpath=lower.jar", "EMPTY="}));
}

TEST(ChildEnvironment, HostWithoutPathGetsTheJavaDirectoryAloneFirst) {
  // PATHEXT and a value containing PATH= must not pass for PATH.
  EXPECT_EQ((std::vector<std::string>{"PATH=D:\\jdk\\bin\\", "CLASSPATH=C:\\a.jar;D:\\b.jar", "PATHEXT=.EXE",
                                      "X=PATH=y"}),
            childEnvironment({"PATHEXT=.EXE", "X=PATH=y"}));
}

TEST(ChildEnvironment, JavaDirectoryGoesInFrontEvenWhenPathHoldsIt) {
  // Both PATH entries are kept and prefixed; the empty one keeps the semicolon.
  EXPECT_EQ((std::vector<std::string>{"CLASSPATH=C:\\a.jar;D:\\b.jar", "PATH=D:\\jdk\\bin\\;D:\\jdk\\bin\\;E:\\x",
                                      "PATH=D:\\jdk\\bin\\;"}),
            childEnvironment({"path=D:\\jdk\\bin\\;E:\\x", "PATH="}));
}

TEST(ChildEnvironment, EmptyOrMissingHostEnvironment) {
  size_t size = 0;
  char* block = buildEnvironmentBlock(nullptr, "J\\", "cp", &size);
  ASSERT_NE(nullptr, block);
  // 7 + 1 characters for PATH, 12 + 1 for CLASSPATH and the closing zero make 22.
  EXPECT_EQ(std::string("PATH=J\\\0CLASSPATH=cp\0\0", 22), std::string(block, size));
  free(block);
  const char empty[] = "\0";
  block = buildEnvironmentBlock(empty, "J\\", "cp", &size);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(22u, size);
  free(block);
}

}  // namespace
