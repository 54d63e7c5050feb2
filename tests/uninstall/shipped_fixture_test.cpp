// The description of a shipped installation that the uninstaller's tests
// share: its shape, and what the reader gives back from the block it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "uninstall_data.h"
#include "uninstall_data_writer.h"
#include "uninstall_lists.h"

#ifndef ULVANE_FIXTURE_DIR
#error "ULVANE_FIXTURE_DIR must name tests/uninstall/fixtures"
#endif

namespace {

// The size test comes first because the subtraction is unsigned: a three-character name against
// ".cmd" would wrap round to a huge offset, and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A helper that returns a value cannot use ASSERT, so a parse fault only marks the test failed and
// the description is returned as it stands. The first test's ASSERT on the file count then stops
// it before it works on a partial list.
UninstallDescription shipped() {
  // Binary mode hands the parser the file's line ends unchanged.
  std::ifstream in(ULVANE_FIXTURE_DIR "/shipped_install.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  UninstallDescription d;
  DescriptionFault fault;
  EXPECT_TRUE(parseUninstallDescription(text.str(), d, &fault)) << "line " << fault.line << ": " << fault.reason;
  return d;
}

}  // namespace

TEST(ShippedFixture, HasTheShapeOfTheShippedData) {
  UninstallDescription d = shipped();
  ASSERT_EQ(87u, d.files.size());
  size_t cmd = 0, inSubdirectory = 0, flagged = 0;
  std::set<std::string> holding;
  for (const UninstallFileRecord& f : d.files) {
    SCOPED_TRACE(f.name);
    EXPECT_GE(f.name.size(), 7u);
    EXPECT_LE(f.name.size(), 32u);
    EXPECT_NE('\\', f.name[0]);
    EXPECT_FALSE(endsWith(f.name, ".bat"));
    EXPECT_EQ(0u, f.firstValue);
    EXPECT_EQ(0u, f.secondValue);
    EXPECT_LE(f.flag, 1);
    size_t slashes = std::count(f.name.begin(), f.name.end(), '\\');
    EXPECT_LE(slashes, 1u);
    if (slashes == 1) {
      ++inSubdirectory;
      // The set keeps each directory once, however many files lie in it: "bin\a.cmd" and
      // "bin\b.cmd" both give "bin".
      holding.insert(f.name.substr(0, f.name.find('\\')));
    }
    if (endsWith(f.name, ".cmd")) {
      ++cmd;
      EXPECT_EQ(1, f.flag);
    }
    // The sum equals the number of flagged files only while no flag exceeds 1, as checked above.
    flagged += f.flag;
  }
  EXPECT_EQ(13u, cmd);
  EXPECT_EQ(65u, inSubdirectory);
  EXPECT_EQ(29u, flagged);

  ASSERT_EQ(8u, d.groupItems.size());
  size_t cmdTargets = 0;
  for (const UninstallGroupItem& g : d.groupItems) {
    SCOPED_TRACE(g.caption);
    EXPECT_GE(g.caption.size(), 11u);
    EXPECT_LE(g.caption.size(), 21u);
    EXPECT_GE(g.target.size(), 9u);
    EXPECT_LE(g.target.size(), 21u);
    cmdTargets += endsWith(g.target, ".cmd");
  }
  EXPECT_EQ(7u, cmdTargets);

  ASSERT_EQ(6u, d.directories.size());
  size_t empty = 0;
  for (const std::string& dir : d.directories) {
    SCOPED_TRACE(dir);
    EXPECT_GE(dir.size(), 4u);
    EXPECT_LE(dir.size(), 7u);
    EXPECT_EQ(std::string::npos, dir.find('\\'));
    // Counts the listed directories that no listed file lies in.
    empty += holding.count(dir) == 0;
  }
  EXPECT_EQ(1u, empty);
  // Of six distinct listed directories one holds no file, so five are in the set; a set of exactly
  // five leaves no room for an unlisted one.
  EXPECT_EQ(5u, holding.size());  // every file's directory is a listed one
}

TEST(ShippedFixture, BlockIs3049BytesAndReadsBack87FilesAnd6Directories) {
  UninstallDescription d = shipped();
  const uint32_t imageSize = 0x1EE00;
  std::string block;
  ASSERT_TRUE(encodeUninstallData(d, imageSize, block));
  ASSERT_EQ(3049u, block.size());
  // Little-endian 32-bit values: 00 EE 01 00 is the image size 0x1EE00, and 87, 8 and 6 count
  // files, group items and directories. These 20 bytes end the block, so they start at 3049 - 20 =
  // 3029.
  const unsigned char expectedTrailer[20] = {0x00, 0xEE, 0x01, 0, 87, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 6, 0, 0, 0};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expectedTrailer), 20), block.substr(3029));

  std::string image(imageSize, '\xCC');
  image += block;
  UninstallData data;
  ASSERT_TRUE(decodeUninstallData(reinterpret_cast<const unsigned char*>(image.data()), image.size(), data));
  std::vector<std::string> fileNames = namesOf(data.fileNames);
  ASSERT_EQ(87u, fileNames.size());
  for (size_t i = 0; i < d.files.size(); ++i) EXPECT_EQ(d.files[i].name, fileNames[i]);
  std::vector<std::string> captions;
  for (const UninstallGroupItem& g : d.groupItems) captions.push_back(g.caption);
  EXPECT_EQ(captions, namesOf(data.groupItemCaptions));
  EXPECT_EQ(d.directories, namesOf(data.directoryNames));

  // One byte fewer before the trailer: the last record would reach into it.
  image.erase(image.size() - 21, 1);
  // The 20-byte trailer is intact and still promises the same counts, but only 3028 bytes of
  // records precede it.
  EXPECT_FALSE(decodeUninstallData(reinterpret_cast<const unsigned char*>(image.data()), image.size(), data));
}
