// The plan of directory tries: after which listed file the directory that
// holds it is tried. Whole removals in both orders are compared in
// listed_removal_test.cpp.
#include "removal_plan.h"
#include "name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char kInstall[] = "C:\\U\\";

std::vector<unsigned char> plan(const std::vector<std::string>& files) {
  Names names(files);
  std::vector<unsigned char> attempts(files.size() + 1, 9);
  EXPECT_TRUE(planDirectoryAttempts(kInstall, names.list(), attempts.data()));
  EXPECT_EQ(9, attempts.back()) << "written past the last file";
  attempts.pop_back();
  return attempts;
}

using Flags = std::vector<unsigned char>;

}  // namespace

TEST(DirectoryAttempts, EachHoldingDirectoryIsTriedAfterItsLastListedFile) {
  EXPECT_EQ((Flags{0, 0, 1, 0, 1}), plan({"a\\1", "a\\2", "a\\3", "b\\1", "b\\2"}));
  EXPECT_EQ((Flags{0, 0, 1, 1}), plan({"a\\1", "b\\1", "a\\2", "b\\2"}));
  // Directories compare as Windows compares them; a file directly in the
  // install directory leads to no try.
  EXPECT_EQ((Flags{0, 0, 1}), plan({"Bin\\1", "top.txt", "BIN\\2"}));
  EXPECT_EQ((Flags{0, 0}), plan({"top.txt", "\\lead.txt"}));
  // Only the directory that directly holds a file is one of its directories.
  EXPECT_EQ((Flags{1, 1}), plan({"a\\b\\deep.txt", "c\\1"}));
  // Skipped names are no files of a directory: the try comes after the last
  // file that is removed.
  EXPECT_EQ((Flags{1, 0, 0}), plan({"a\\1", "a\\..\\..\\x", "a\\" + std::string(300, 'n')}));
  EXPECT_EQ(Flags{}, plan({}));
}

TEST(DirectoryAttempts, ADirectoryInsideAnotherIsTriedBeforeEachTryOfItsParent) {
  // P is tried after P\g; R, inside P, still has a file to come then, so R is
  // tried after R's last file before P\g as well.
  EXPECT_EQ((Flags{1, 1, 1}), plan({"P\\R\\f1", "P\\g", "P\\R\\f2"}));
  // And so on downwards: S inside R gets a try before R's extra one.
  EXPECT_EQ((Flags{1, 1, 1, 1, 1}), plan({"P\\R\\S\\s1", "P\\R\\r1", "P\\g", "P\\R\\r2", "P\\R\\S\\s2"}));
  // A child whose files are all done before its parent's try needs nothing more.
  EXPECT_EQ((Flags{0, 1, 1}), plan({"P\\R\\f1", "P\\R\\f2", "P\\g"}));
  // A parent that holds no listed file directly is never tried.
  EXPECT_EQ((Flags{0, 1, 1}), plan({"P\\R\\f1", "P\\Q\\f1", "P\\R\\f2"}));
}

TEST(DirectoryAttempts, TenThousandFilesInAHundredDirectoriesGiveAHundredTries) {
  std::vector<std::string> files;
  for (int d = 0; d < 100; ++d)
    for (int f = d; f < 10000; f += 100) files.push_back("dir" + std::to_string(d) + "\\file" + std::to_string(f));
  Flags flags = plan(files);
  EXPECT_EQ(100, std::count(flags.begin(), flags.end(), 1));
  for (size_t i = 99; i < flags.size(); i += 100) EXPECT_EQ(1, flags[i]) << i;
}

