// The shared text helpers, natively: what every program relies on when it
// compares names and cuts paths.
#include "ascii_text.h"
#include "little_endian.h"
#include "path_text.h"
#include "product_service.h"
#include "service_log_names.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(AsciiText, OnlyAsciiLettersFold) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("JavaPath", "javapath"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("javapath", "javapat"));
  // The two bytes differ by 0x20, just as 'A' and 'a' do, so a fold that only switched that bit
  // would wrongly call them equal.
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC4", "\xE4")) << "bytes of 0x80 and above compare as themselves";
  // The count ends the comparison after three characters, so "def" against "XYZ" plays no part.
  EXPECT_TRUE(equalsIgnoringAsciiCase("ABCdef", "abcXYZ", 3));
  EXPECT_FALSE(equalsIgnoringAsciiCase("ABCdef", "abdXYZ", 3));
  EXPECT_TRUE(startsWithIgnoringAsciiCase("Path=C:\\", "PATH="));
  EXPECT_FALSE(startsWithIgnoringAsciiCase("PAT", "PATH="));
  EXPECT_TRUE(endsWithIgnoringAsciiCase("C:\\x\\RUN.CMD", ".cmd"));
  // The text is shorter than the suffix, so a start found by subtracting the lengths would lie
  // before the text.
  EXPECT_FALSE(endsWithIgnoringAsciiCase("md", ".cmd"));
  // '[' comes right after 'Z' and '@' right before 'A', so a letter range one too wide at either
  // end would change one of them.
  EXPECT_EQ('[', foldAsciiCase('['));
  EXPECT_EQ('@', foldAsciiCase('@'));
}

TEST(AsciiText, BlanksAreTheSixAsciiWhiteSpaceCharacters) {
  int blanks = 0;
  // The counter is an int because a signed char could never reach 128 and the loop would not end;
  // the cast below covers every byte value.
  for (int c = -128; c < 128; ++c) {
    bool blank = isBlank(static_cast<char>(c));
    if (blank) ++blanks;
    EXPECT_EQ(c == ' ' || (c >= '\t' && c <= '\r'), blank) << c;
  }
  EXPECT_EQ(6, blanks);
}

// Appending into a fixed buffer: cut to fit, always terminated, nothing
// written past the buffer (its guard bytes stay).
TEST(AsciiText, AppendingIsCutToFitItsBuffer) {
  struct Case {
    const char* before;
    const char* piece;
    // The size told to appendText, terminator included; it is smaller than the real buffer, which
    // leaves guard bytes behind it.
    size_t size;
    const char* after;
  } cases[] = {
      {"", "abc", 8, "abc"},          {"ab", "cd", 8, "abcd"},       {"ab", "cdefgh", 5, "abcd"},
      {"abcd", "e", 5, "abcd"},       {"", "abc", 1, ""},            {"abc", "", 8, "abc"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // The terminator is copied too, since appending starts at the end of the existing string.
    memcpy(buffer, c.before, strlen(c.before) + 1);
    appendText(buffer, c.size, c.piece);
    EXPECT_STREQ(c.after, buffer) << c.before << " + " << c.piece << " in " << c.size;
    for (size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ('#', buffer[i]) << i;
  }
  char number[32] = "n=";
  appendNumber(number, sizeof number, 0);
  appendText(number, sizeof number, ",");
  appendNumber(number, sizeof number, 4294967295ul);
  EXPECT_STREQ("n=0,4294967295", number);
  char small[5] = "n=";
  // "n=" and the terminator take three of the five bytes, which leaves room for two digits: a
  // number is cut like any text, not refused.
  appendNumber(small, sizeof small, 12345);
  EXPECT_STREQ("n=12", small);
}

TEST(ProductService, TheEventSourceKeyIsTheParentKeyAndTheName) {
  char key[128];
  ASSERT_TRUE(eventSourceKeyPath("UlvaneServerManager", key, sizeof key));
  EXPECT_STREQ("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\UlvaneServerManager", key);
  size_t length = strlen(key);
  // One byte more than the text's length is the smallest size that works; the same call with one
  // byte less is refused below.
  EXPECT_TRUE(eventSourceKeyPath("UlvaneServerManager", key, length + 1));
  // Wipes the earlier result, so that the empty string expected next can only come from the
  // refused call.
  std::memset(key, '#', sizeof key);
  EXPECT_FALSE(eventSourceKeyPath("UlvaneServerManager", key, length));
  EXPECT_STREQ("", key);
  EXPECT_EQ('#', key[length]) << "nothing written past the buffer's end";
  // An empty name is refused although there is room for the parent key.
  EXPECT_FALSE(eventSourceKeyPath("", key, sizeof key));
  EXPECT_STREQ("", key);
}

TEST(PathText, DirectoryOfAPath) {
  struct Case {
    const char* path;
    bool withBackslash;
    bool found;
    const char* directory;
  };
  const Case cases[] = {
      {"C:\\Ulvane\\bin\\UlvaneWinservice.exe", false, true, "C:\\Ulvane\\bin"},
      {"C:\\Ulvane\\bin\\UlvaneWinservice.exe", true, true, "C:\\Ulvane\\bin\\"},
      {"C:\\x.exe", false, true, "C:"},
      {"\\x.exe", true, true, "\\"},
      {"x.exe", true, false, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    char directory[64];
    // Without a terminator in the fill, the rows that find no directory pass only if the call
    // itself writes the empty string.
    memset(directory, 'z', sizeof directory);
    EXPECT_EQ(c.found, directoryOfPath(c.path, c.withBackslash, directory, sizeof directory)) << c.path;
    EXPECT_STREQ(c.directory, directory) << c.path;
  }
}

TEST(PathText, ADirectoryThatDoesNotFitIsRefusedAndNothingIsWrittenPastTheBuffer) {
  char directory[8];
  memset(directory, 'z', sizeof directory);
  EXPECT_FALSE(directoryOfPath("C:\\abcdef\\x", true, directory, 8));  // "C:\abcdef\" needs 11 bytes
  EXPECT_STREQ("", directory);
  EXPECT_TRUE(directoryOfPath("C:\\abc\\x", true, directory, 8));  // exactly 7 characters and the zero
  EXPECT_STREQ("C:\\abc\\", directory);
  // Source and destination are the same buffer here, so the path must be cut without being spoiled
  // while it is still read.
  char inPlace[] = "C:\\dir\\file";
  EXPECT_TRUE(directoryOfPath(inPlace, false, inPlace, sizeof inPlace));
  EXPECT_STREQ("C:\\dir", inPlace);
}

TEST(LittleEndian, FieldsReadByteByByte) {
  const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
  EXPECT_EQ(0x5678u, readLittleEndian16(bytes));
  EXPECT_EQ(0x12345678u, readLittleEndian32(bytes));
  // Starting one byte later gives 56 34 12 FF: the top bit is set, and one of the two 32-bit reads
  // is at an unaligned address.
  EXPECT_EQ(0xFF123456u, readLittleEndian32(bytes + 1));
}

// The one place the host's log names are formed, for the host and the
// uninstaller alike.
TEST(ServiceLogNames, TheLogBesideTheHostAndItsOldCopy) {
  char log[64];
  ASSERT_TRUE(serviceLogPath("C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", log, sizeof log));
  EXPECT_STREQ("C:\\Program Files\\Ulvane\\UlvaneWinservice.log", log);
  ASSERT_TRUE(serviceLogPath("bin\\UlvaneWinservice.exe", log, sizeof log));
  EXPECT_STREQ("bin\\UlvaneWinservice.log", log);
  char rotated[64];
  ASSERT_TRUE(rotatedLogPath(log, rotated, sizeof rotated));
  EXPECT_STREQ("bin\\UlvaneWinservice.log.1", rotated);
  // In place, and refused whole when it does not fit.
  ASSERT_TRUE(rotatedLogPath(log, log, sizeof log));
  EXPECT_STREQ("bin\\UlvaneWinservice.log.1", log);
  // "a.log.1" has seven characters and needs eight bytes with its terminator, so seven is refused
  // and eight is enough.
  EXPECT_FALSE(rotatedLogPath("a.log", rotated, 7));
  EXPECT_STREQ("", rotated);
  EXPECT_TRUE(rotatedLogPath("a.log", rotated, 8));
  // "C:\a\host" alone would fit in 10 bytes, but with ".log" it needs 14; the earlier path in the
  // buffer must be gone afterwards.
  EXPECT_FALSE(serviceLogPath("C:\\a\\host.exe", log, 10));
  EXPECT_STREQ("", log);
}

TEST(PathText, TheFileNameFollowsTheLastSeparator) {
  EXPECT_STREQ("UlvaneWinservice.exe", fileNameOf("C:\\U\\x64\\UlvaneWinservice.exe"));
  EXPECT_STREQ("b.exe", fileNameOf("a/b.exe"));
  EXPECT_STREQ("b.exe", fileNameOf("b.exe"));
  // A path that ends in a separator has an empty name, not a null one.
  EXPECT_STREQ("", fileNameOf("C:\\U\\"));
}

TEST(LittleEndian, OneWriterForTheFieldsTheReadersRead) {
  // The field is written at offset 1, so the first and last 0xAA show any byte written outside it.
  unsigned char bytes[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  writeLittleEndian(bytes + 1, 0x12345678u, 4);
  EXPECT_EQ(0x12345678u, readLittleEndian32(bytes + 1));
  EXPECT_EQ(0x78, bytes[1]);
  EXPECT_EQ(0xAA, bytes[0]);
  EXPECT_EQ(0xAA, bytes[5]);
  // Puts EF BE over the first two bytes; the third keeps the 0x56 of the earlier 32-bit write.
  writeLittleEndian(bytes, 0xBEEF, 2);
  EXPECT_EQ(0xBEEF, readLittleEndian16(bytes));
  EXPECT_EQ(0x56, bytes[2]) << "a 16-bit field writes two bytes only";
}
