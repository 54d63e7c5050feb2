// The uninstall data decoder and writer, on images held in memory and on files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "synthetic_pe.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"
#include "uninstall_lists.h"

using namespace std::string_literals;

namespace {

// Bytes laid out by hand, independently of the writer.
struct Bytes {
  std::string b;
  // Little-endian, lowest byte first: 0x01020304 is stored as 04 03 02 01. The builders return the
  // object itself, so calls can be chained in the order the bytes are to lie.
  Bytes& word(uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<char>(v >> s & 0xFF));
    return *this;
  }
  Bytes& byte(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  // A length word and then the text, with no terminating zero. The length is taken from the text,
  // so a case that needs a false length has to write it with word() and raw().
  Bytes& counted(const std::string& text) {
    word(static_cast<uint32_t>(text.size()));
    b += text;
    return *this;
  }
  Bytes& raw(const std::string& text) {
    b += text;
    return *this;
  }
  // Two words, a flag byte and the counted name: 13 bytes and the name, so "a.txt" takes 18.
  Bytes& fileRecord(const std::string& name, uint32_t first = 0, uint32_t second = 0, uint8_t flag = 0) {
    return word(first).word(second).byte(flag).counted(name);
  }
  // Five words, 20 bytes, that must come last in the file. The third is the reserved one, between
  // the file count and the group count.
  Bytes& trailer(uint32_t offset, uint32_t files, uint32_t reserved, uint32_t groups, uint32_t dirs) {
    return word(offset).word(files).word(reserved).word(groups).word(dirs);
  }
};

bool decode(const std::string& image, UninstallData& data) {
  return decodeUninstallData(reinterpret_cast<const unsigned char*>(image.data()), image.size(), data);
}

// The s suffix keeps the zero byte; a plain literal would end there. At 25 bytes this is shorter
// than a DOS header, so the rule about where a PE image ends is tested on synthetic_pe images
// instead.
const std::string kImage = "MZ\x90\x00 the executable image"s;

// The image followed by the block the writer makes of these names.
std::string written(const std::vector<std::string>& files, const std::vector<std::string>& directories) {
  UninstallDescription d;
  for (const std::string& name : files) d.files.push_back({0, 0, 0, name});
  d.directories = directories;
  std::string block;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(kImage.size()), block));
  return kImage + block;
}

// Fills `data` with lists from an earlier good block, so that a refusal shows
// that it empties them.
void leftOver(UninstallData& data) {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(decode(written({"left over"}, {"left over"}), data));
  ASSERT_EQ(1u, data.fileNames.count);
}

}  // namespace

TEST(UninstallDataLayout, HandLaidBlockDecodesAndWriterProducesTheSameBytes) {
  // A reserved word read as a count would ask for 0xDEADBEEF group items and
  // fail; nonzero values and flags are dropped like zeros.
  Bytes records;
  records.fileRecord("bin\\start.cmd", 7, 0xFFFFFFFF, 1).fileRecord("\\lead.txt").counted("Caption").counted("target.cmd");
  // The last directory name is empty: just a length word of zero, which must still count as a
  // record and come back as an empty name.
  records.counted("bin").counted("logs").counted("");
  Bytes image;
  image.raw(kImage).raw(records.b).trailer(static_cast<uint32_t>(kImage.size()), 2, 0xDEADBEEF, 1, 3);

  UninstallData data;
  ASSERT_TRUE(decode(image.b, data));
  EXPECT_EQ((std::vector<std::string>{"bin\\start.cmd", "\\lead.txt"}), namesOf(data.fileNames));
  // An item's caption is kept, the file it opens is not.
  EXPECT_EQ((std::vector<std::string>{"Caption"}), namesOf(data.groupItemCaptions));
  EXPECT_EQ((std::vector<std::string>{"bin", "logs", ""}), namesOf(data.directoryNames));

  UninstallDescription d;
  // The writer has to store the two values and the flag even though the decoder drops them, so
  // they are checked in the bytes and not in the decoded lists.
  d.files = {{7, 0xFFFFFFFF, 1, "bin\\start.cmd"}, {0, 0, 0, "\\lead.txt"}};
  d.groupItems = {{"Caption", "target.cmd"}};
  d.directories = {"bin", "logs", ""};
  std::string block;
  ASSERT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(kImage.size()), block));
  Bytes expected;
  // The block begins at the records, without the image, and the writer puts 0 in the reserved word
  // where the hand-laid trailer had 0xDEADBEEF.
  expected.raw(records.b).trailer(static_cast<uint32_t>(kImage.size()), 2, 0, 1, 3);
  EXPECT_EQ(expected.b, block);
}

TEST(UninstallDataLayout, ZeroCountsGiveEmptyListsWhereverTheOffsetPoints) {
  std::string image = kImage + "some bytes that are not records";
  uint32_t end = static_cast<uint32_t>(image.size());
  // With no records to read, the offset may point into the image or, at most, to the start of the
  // trailer, which is `end`. One byte further is refused in the damage test below.
  for (uint32_t offset : {0u, 5u, end}) {
    Bytes b;
    b.raw(image).trailer(offset, 0, 77, 0, 0);
    UninstallData data;
    leftOver(data);
    EXPECT_TRUE(decode(b.b, data)) << offset;
    EXPECT_TRUE(isEmpty(data));
  }
  UninstallData data;
  leftOver(data);
  // The smallest file that can be accepted: a trailer alone, whose zeros read as offset 0 and no
  // records.
  EXPECT_TRUE(decode(std::string(20, '\0'), data));
  EXPECT_TRUE(isEmpty(data));
}

// A text may have at most 519 bytes. A zero byte ends the name but not the record: "abc\0def" has
// a length word of 7 and yields "abc", and the next record starts after the 7th byte.
TEST(UninstallDataStrings, LengthLimitEmbeddedZeroAndEmptyName) {
  struct Case {
    const char* what;
    std::string counted;  // the counted string's text
    bool accepted;
    std::string name;     // the name it yields
  } cases[] = {
      {"empty", "", true, ""},
      {"519 bytes", std::string(519, 'a'), true, std::string(519, 'a')},
      {"520 bytes", std::string(520, 'a'), false, ""},
      {"zero byte inside", "abc\0def"s, true, "abc"},
      {"zero byte first", "\0xyz"s, true, ""},
  };
  for (const Case& c : cases) {
    // The directory record after it shows that reading resumes after all n bytes.
    Bytes b;
    b.raw(kImage).fileRecord(c.counted).counted("after").trailer(static_cast<uint32_t>(kImage.size()), 1, 0, 0, 1);
    UninstallData data;
    leftOver(data);
    // The decoded lists are looked at only when the verdict is the expected one, hence ASSERT.
    ASSERT_EQ(c.accepted, decode(b.b, data)) << c.what;
    if (c.accepted) {
      EXPECT_EQ(std::vector<std::string>{c.name}, namesOf(data.fileNames)) << c.what;
      EXPECT_EQ(std::vector<std::string>{"after"}, namesOf(data.directoryNames)) << c.what;
    } else {
      EXPECT_TRUE(isEmpty(data)) << c.what;
    }
  }
}

TEST(UninstallDataDamage, EveryDamagedBlockIsRefusedWithNoList) {
  const uint32_t at = static_cast<uint32_t>(kImage.size());
  Bytes one;  // one file record and one directory record
  // 25 bytes of image, 18 of file record and 7 of directory record, so the trailer starts at 50.
  // The cases append to copies, Bytes(one), because trailer() changes the object it is called on.
  one.raw(kImage).fileRecord("a.txt").counted("dir");
  const uint32_t end = static_cast<uint32_t>(one.b.size());
  // The cases go from files too short for a 20-byte trailer, through offsets and counts that ask
  // for more than is there, to bad length words. The string that reaches into the trailer claims
  // 10 bytes where only 3 precede it.
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty file", ""},
      {"19 bytes", std::string(19, '\0')},
      {"offset one past the trailer", Bytes(one).trailer(end + 1, 0, 0, 0, 0).b},
      {"offset far beyond the file", Bytes(one).trailer(0xFFFFFFF0, 1, 0, 0, 1).b},
      {"a second file record that is not there", Bytes(one).trailer(at, 2, 0, 0, 1).b},
      {"a group item that is not there", Bytes(one).trailer(at, 1, 0, 1, 1).b},
      {"a directory record that is not there", Bytes(one).trailer(at, 1, 0, 0, 2).b},
      {"a string reaching into the trailer",
       Bytes().raw(kImage).fileRecord("x").word(10).raw("abc").trailer(at, 1, 0, 0, 1).b},
      {"a record header cut by the trailer", Bytes().raw(kImage).word(0).word(0).trailer(at, 1, 0, 0, 0).b},
      {"length word 520", Bytes().raw(kImage).word(0).word(0).byte(0).word(520).raw(std::string(520, 'x'))
                              .trailer(at, 1, 0, 0, 0).b},
      {"length word 0xFFFFFFFF", Bytes().raw(kImage).word(0).word(0).byte(0).word(0xFFFFFFFF).trailer(at, 1, 0, 0, 0).b},
      // The counts alone claim more records than the bytes could hold; under
      // ASan an attempt to reserve room for them would abort the test.
      {"2^32-1 file records", Bytes(one).trailer(at, 0xFFFFFFFF, 0, 0, 0).b},
      {"2^32-1 group items", Bytes(one).trailer(at, 0, 0, 0xFFFFFFFF, 0).b},
      {"2^32-1 directories", Bytes(one).trailer(at, 0, 0, 0, 0xFFFFFFFF).b},
      {"all counts 2^32-1", Bytes(one).trailer(0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF).b},
  };
  for (const Case& c : cases) {
    UninstallData data;
    // Refilled for each case, since a refusal has to empty lists that hold something; on fresh
    // data the isEmpty check would prove nothing.
    leftOver(data);
    EXPECT_FALSE(decode(c.image, data)) << c.what;
    EXPECT_TRUE(isEmpty(data)) << c.what;
  }
  // The intact block itself is good, so each case fails for its own fault.
  UninstallData data;
  EXPECT_TRUE(decode(Bytes(one).trailer(at, 1, 0, 0, 1).b, data));
}

TEST(UninstallDataFile, ReadsTheFileAndRefusesAMissingOrDamagedOne) {
  std::string path = ::testing::TempDir() + "uninstall_data_test.bin";
  const std::string image = written({"doc\\index.html"}, {"doc"});
  {
    // The inner block closes the stream, so the bytes are on disk before the reader opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out << image;
  }
  UninstallData data;
  ASSERT_TRUE(readUninstallData(path.c_str(), data));
  EXPECT_EQ(std::vector<std::string>{"doc\\index.html"}, namesOf(data.fileNames));
  EXPECT_EQ(std::vector<std::string>{"doc"}, namesOf(data.directoryNames));

  {
    std::ofstream out(path, std::ios::binary);
    // The byte dropped is the last of "doc", just before the 20-byte trailer. The length word
    // still says 3 with 2 bytes left, so the record no longer fits in front of the trailer.
    out << image.substr(0, image.size() - 21) << image.substr(image.size() - 20);  // one byte of the records gone
  }
  leftOver(data);
  EXPECT_FALSE(readUninstallData(path.c_str(), data));
  EXPECT_TRUE(isEmpty(data));
  std::remove(path.c_str());
  leftOver(data);
  EXPECT_FALSE(readUninstallData(path.c_str(), data));
  EXPECT_TRUE(isEmpty(data));
}

TEST(UninstallDataFile, AFileOf2GbOrMoreIsRefusedUnread) {
  // Sparse, so it takes no room; a reader that tried to hold it would need 2 GB.
  std::string path = ::testing::TempDir() + "uninstall_data_2gb.bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file != nullptr);
  // Exactly 2,147,483,648 bytes, the smallest size the test's name covers. The file reads as
  // zeros, and a trailer of zeros is a good empty block, so it is the size that must cause the
  // refusal.
  ASSERT_EQ(0, ftruncate(fileno(file), 0x80000000LL));
  std::fclose(file);
  UninstallData data;
  leftOver(data);
  EXPECT_FALSE(readUninstallData(path.c_str(), data));
  EXPECT_TRUE(isEmpty(data));
  std::remove(path.c_str());
}

TEST(UninstallDataLists, NamesLieBackToBackAndAnEmptyListHasNone) {
  UninstallData data;
  ASSERT_TRUE(decode(written({}, {"d1", "", "d3"}), data));
  EXPECT_EQ(0u, data.fileNames.count);
  // An empty list has a null pointer and not one to an empty string, so code that walks a list
  // must go by the count.
  EXPECT_TRUE(data.fileNames.first == nullptr);
  ASSERT_EQ(3u, data.directoryNames.count);
  // Each name ends in a zero byte and the next follows at once: 3 bytes for "d1", 1 for the empty
  // name, 3 for "d3". The explicit length of 7 keeps the comparison from stopping at the first
  // zero.
  EXPECT_EQ(std::string("d1\0\0d3\0", 7), std::string(data.directoryNames.first, 7));
  data.clear();
  EXPECT_TRUE(isEmpty(data));
}

TEST(UninstallDataImage, RecordsMustBeginAtOrAfterTheEndOfAPeImage) {
  // Headers, then one section whose bytes end the image at 0x300.
  synthetic_pe::Headers h;
  // The section starts at 0x200 and is 0x100 long, which gives the end of the image at 0x300.
  h.sections = {{0x200, 0x100}};
  const uint32_t imageEnd = 0x300;
  const std::string image = synthetic_pe::image(h, imageEnd);
  Bytes records;
  records.fileRecord("a.txt").counted("dir");
  synthetic_pe::Headers claimsMore = h;
  // This section would end at 0x10200, far beyond the 0x300 bytes that image() produces.
  claimsMore.sections = {{0x200, 0x10000}};
  synthetic_pe::Headers bent = h;
  // 65535 entries of 40 bytes make a table of 2,621,400 bytes, though only one entry is written.
  bent.sectionCountOverride = 0xFFFF;  // a section table far past the file
  struct Case {
    const char* what;
    std::string file;
    bool accepted;
  } cases[] = {
      {"records right after the image", Bytes().raw(image).raw(records.b).trailer(imageEnd, 1, 0, 0, 1).b, true},
      {"records after bytes the image does not claim",
       Bytes().raw(image).raw("sig").raw(records.b).trailer(imageEnd + 3, 1, 0, 0, 1).b, true},
      {"an empty block right after the image", Bytes().raw(image).trailer(imageEnd, 0, 0, 0, 0).b, true},
      // A stripped image ends in the zero padding of its last section.
      {"the image as built, nothing appended", image, false},
      {"an empty block that begins inside the image", Bytes().raw(image).trailer(imageEnd - 1, 0, 0, 0, 0).b, false},
      {"records that begin inside the image",
       Bytes().raw(image.substr(0, imageEnd - 4)).raw(records.b).trailer(imageEnd - 4, 1, 0, 0, 1).b, false},
      {"headers claiming more than the file",
       Bytes().raw(synthetic_pe::image(claimsMore, imageEnd)).raw(records.b).trailer(imageEnd, 1, 0, 0, 1).b, false},
      {"headers that do not fit the file",
       Bytes().raw(synthetic_pe::image(bent, imageEnd)).raw(records.b).trailer(imageEnd, 1, 0, 0, 1).b, false},
  };
  const std::string path = ::testing::TempDir() + "uninstall_data_image_test.bin";
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.file;
    }
    // The same bytes go through the decoder in memory and the file reader, which must agree on the
    // verdict and on the names.
    UninstallData decoded, read;
    leftOver(decoded);
    leftOver(read);
    EXPECT_EQ(c.accepted, decode(c.file, decoded)) << c.what;
    EXPECT_EQ(c.accepted, readUninstallData(path.c_str(), read)) << c.what;
    EXPECT_EQ(namesOf(decoded.fileNames), namesOf(read.fileNames)) << c.what;
    EXPECT_EQ(namesOf(decoded.directoryNames), namesOf(read.directoryNames)) << c.what;
    // Only the decoded lists are checked for emptiness; the comparisons above carry that over to
    // the file and directory names that were read.
    if (!c.accepted) EXPECT_TRUE(isEmpty(decoded)) << c.what;
  }
  std::remove(path.c_str());
}

TEST(UninstallDescriptionParse, RecordsCommentsBlankLinesAndLineEnds) {
  UninstallDescription d;
  DescriptionFault fault;
  ASSERT_TRUE(parseUninstallDescription(
      "# comment\r\n\nfile\tbin\\a.cmd\t1\r\nfile\tb.txt\nfile\tc.dat\t255\t4294967295\t3\n"
      "group\tStart Server\tbin\\a.cmd\ndir\tbin\r\n   \n\t\v\f \nfile\t",
      d, &fault))
      << fault.reason;
  ASSERT_EQ(4u, d.files.size());
  EXPECT_EQ("bin\\a.cmd", d.files[0].name);
  EXPECT_EQ(1, d.files[0].flag);
  EXPECT_EQ("b.txt", d.files[1].name);
  EXPECT_EQ(0, d.files[1].flag);
  EXPECT_EQ(255, d.files[2].flag);
  EXPECT_EQ(4294967295u, d.files[2].firstValue);
  EXPECT_EQ(3u, d.files[2].secondValue);
  EXPECT_EQ("", d.files[3].name);
  ASSERT_EQ(1u, d.groupItems.size());
  EXPECT_EQ("Start Server", d.groupItems[0].caption);
  EXPECT_EQ("bin\\a.cmd", d.groupItems[0].target);
  EXPECT_EQ(std::vector<std::string>{"bin"}, d.directories);
}

// Each bad line is told by its number, the field that is wrong (0: the line
// as a whole) and a reason that names what is expected.
TEST(UninstallDescriptionParse, BadLinesAreRefusedWithTheirNumberAndField) {
  struct Case {
    std::string line;
    size_t field;
    const char* reason;  // a part of it
  };
  const Case cases[] = {
      {"files\ta.txt", 1, "not a record kind"},
      {"file", 0, "2, 3 or 5"},
      {"file a.txt", 1, "not a record kind"},
      {"file\ta.txt\t256", 3, "0 to 255"},
      {"file\ta.txt\t-1", 3, "0 to 255"},
      {"file\ta.txt\tx", 3, "0 to 255"},
      {"file\ta.txt\t1\t2", 0, "2, 3 or 5"},
      {"file\ta.txt\t1\t2\t4294967296", 5, "0 to 4294967295"},
      {"file\ta.txt\t1\tx\t2", 4, "0 to 4294967295"},
      {"file\ta.txt\t1\t2\t3\t4", 0, "2, 3 or 5"},
      {"group\tcaption", 0, "3 tab-separated fields"},
      {"group\ta\tb\tc", 0, "3 tab-separated fields"},
      {"dir", 0, "2 tab-separated fields"},
      {"dir\ta\tb", 0, "2 tab-separated fields"},
      {" dir\ta", 1, "not a record kind"},
      {"FILE\ta.txt", 1, "not a record kind"},
      // Names the uninstaller would skip: out of its directory, or a drive.
      {"file\t..\\..\\windows\\win.ini", 2, "leaves the installation directory"},
      {"file\tbin\\..\\..\\x.txt", 2, "leaves the installation directory"},
      {"file\tbin/.. /x.txt", 2, "leaves the installation directory"},
      {"dir\t...", 2, "leaves the installation directory"},
      {"file\tC:\\Windows\\win.ini\t1", 2, "names a drive"},
      {"dir\tD:data", 2, "names a drive"},
      {"file\treadme.txt:stream", 2, "names a drive or a stream"},
      {"dir\t" + std::string(520, 'n'), 2, "longer than 519 bytes"},
      {"dir\ta\0b"s, 2, "zero byte"},
      {"group\t" + std::string(520, 'c') + "\tt", 2, "longer than 519 bytes"},
      {"group\tc\t" + std::string(520, 't'), 3, "longer than 519 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UninstallDescription d;
    d.directories = {"left over"};
    DescriptionFault fault;
    EXPECT_FALSE(parseUninstallDescription("dir\tok\r\n# note\n" + c.line + "\ndir\tafter\n", d, &fault));
    EXPECT_EQ(3u, fault.line);
    EXPECT_EQ(c.field, fault.field);
    EXPECT_NE(std::string::npos, std::string(fault.reason).find(c.reason)) << fault.reason;
    EXPECT_TRUE(d.directories.empty());
  }
  UninstallDescription d;
  EXPECT_TRUE(parseUninstallDescription("dir\t" + std::string(519, 'n'), d, nullptr));
  // Dots inside a name, a leading backslash and a group's texts are no
  // parent directory.
  EXPECT_TRUE(parseUninstallDescription("file\t..x\\a..b\nfile\t\\lead.txt\ngroup\t..\t..\\x\n", d, nullptr));
  EXPECT_EQ(2u, d.files.size());
}

// A description saved as "UTF-8" by an editor starts with a byte order mark:
// it is skipped there, and only there.
TEST(UninstallDescriptionParse, AByteOrderMarkAtTheStartIsSkipped) {
  UninstallDescription d;
  DescriptionFault fault;
  ASSERT_TRUE(parseUninstallDescription("\xEF\xBB\xBF" "file\treadme.txt\r\ndir\tbin\r\n", d, &fault)) << fault.reason;
  ASSERT_EQ(1u, d.files.size());
  EXPECT_EQ("readme.txt", d.files[0].name);
  ASSERT_TRUE(parseUninstallDescription("\xEF\xBB\xBF# comment\ndir\tbin\n", d, nullptr));
  EXPECT_EQ(std::vector<std::string>{"bin"}, d.directories);
  EXPECT_FALSE(parseUninstallDescription("dir\tbin\n\xEF\xBB\xBF" "dir\tx\n", d, &fault));
  EXPECT_EQ(2u, fault.line);
  EXPECT_EQ(1u, fault.field);
}

TEST(UninstallDescriptionEncode, RefusesTextsTheReaderWouldNotGiveBack) {
  for (const std::string& bad : {std::string(520, 'x'), "a\0b"s}) {
    UninstallDescription d;
    d.files = {{0, 0, 0, bad}};
    // Old content shows that a refused call leaves the block empty, not merely untouched.
    std::string block = "stale";
    EXPECT_FALSE(encodeUninstallData(d, 0, block));
    EXPECT_TRUE(block.empty());
    // Each list is cleared before the next is filled, so only one bad text is present at a time
    // and each refusal can be traced to its own list.
    d.files.clear();
    // The target is checked as strictly as the caption, although decoding keeps only the caption.
    d.groupItems = {{"caption", bad}};
    EXPECT_FALSE(encodeUninstallData(d, 0, block));
    d.groupItems.clear();
    d.directories = {bad};
    EXPECT_FALSE(encodeUninstallData(d, 0, block));
  }
}
