/*
 * Checks the steps from a javapath value and a set of registered Java runtimes to one chosen
 * runtime and the text that explains the choice. Input is built here as strings, bytes and
 * structures: a version is parsed from a release file or a registry key name, goes into a
 * candidate, and the chooser returns the index of a candidate or -1. The tests from the candidate
 * version on share the helper that fills a candidate and the key constants that select its source.
 * The larger tests walk a table and print the failing case. The last one covers reading the
 * machine type from the header of a program.
 */
#include "java_runtime_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The major must be a plain number from 1 to 999, and blanks around the colon are accepted only
// with a number after it. A value counts as a malformed auto when "auto" stands alone or is
// followed by a blank or a colon; "autoexec" merely begins with the same letters and stays a
// directory.
TEST(JavaPathForm, AutoNeedsAMajorAndAnythingElseIsADirectory) {
  struct Case {
    const char* value;
    JavaPathForm form;
    uint32_t major;
  } cases[] = {
      {"auto:17", JavaPathForm::Automatic, 17},
      {"AUTO:8", JavaPathForm::Automatic, 8},
      {"Auto : 21 ", JavaPathForm::Automatic, 21},
      {"auto:999", JavaPathForm::Automatic, 999},
      {"auto", JavaPathForm::MalformedAutomatic, 0},
      {"auto:", JavaPathForm::MalformedAutomatic, 0},
      {"auto: ", JavaPathForm::MalformedAutomatic, 0},
      {"auto:x", JavaPathForm::MalformedAutomatic, 0},
      {"auto:17.0", JavaPathForm::MalformedAutomatic, 0},
      {"auto:0", JavaPathForm::MalformedAutomatic, 0},
      {"auto:1000", JavaPathForm::MalformedAutomatic, 0},
      {"auto:99999999999999999999", JavaPathForm::MalformedAutomatic, 0},
      {"auto :", JavaPathForm::MalformedAutomatic, 0},
      {"auto x", JavaPathForm::MalformedAutomatic, 0},
      {"autoexec", JavaPathForm::Directory, 0},
      {"C:\\auto:17", JavaPathForm::Directory, 0},
      {"C:\\jdk\\bin", JavaPathForm::Directory, 0},
      {"", JavaPathForm::Directory, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0, so the rows expecting 0 show that a refused or plain value yields no major.
    uint32_t major = 0;
    EXPECT_EQ(c.form, javaPathForm(c.value, &major)) << c.value;
    EXPECT_EQ(c.major, major) << c.value;
  }
}

// Gives the parsed numbers as a vector, which compares and prints easily in a failure. A refused
// text gives an empty vector, which cannot be mistaken for a parsed one because an accepted
// version in the table has at least one number.
std::vector<uint32_t> partsOf(const char* text) {
  JavaVersion v = {};
  if (!parseJavaVersion(text, &v)) return {};
  return std::vector<uint32_t>(v.parts, v.parts + v.count);
}

// A leading "1." is dropped when another number follows, so "1.8.0_391" gives 8, 0, 391 while "1"
// alone stays 1. At most five numbers remain: "1.2.3.4.5.6" just fits after the drop, and one more
// is refused. A number may have nine digits but not ten, and "+" or "-" ends the version without
// spoiling it.
TEST(JavaVersion, NumbersOfTheNewAndTheOldForm) {
  struct Case {
    const char* text;
    std::vector<uint32_t> parts;  // empty: refused
  } cases[] = {
      {"17.0.10", {17, 0, 10}},
      {"17.0.4.1", {17, 0, 4, 1}},
      {"21", {21}},
      {"1.8.0_391", {8, 0, 391}},
      {"1.8", {8}},
      {"1", {1}},
      {"17.0.10+7", {17, 0, 10}},
      {"21-ea", {21}},
      {"17.0.10.7", {17, 0, 10, 7}},
      {"1.2.3.4.5.6", {2, 3, 4, 5, 6}},
      {"1.2.3.4.5.6.7", {}},
      {"", {}},
      {"v17", {}},
      {"17..1", {}},
      {"17.", {}},
      {"17.0x", {}},
      {"1000000000", {}},
      {"999999999", {999999999}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parts, partsOf(c.text)) << c.text;
}

// Comparing as text would put "17.0.10" below "17.0.9", and not dropping the old leading 1 would
// misplace "1.8.0_401" against "11.0.1" only by luck of the digits; the rows cover both forms.
TEST(JavaVersion, ComparedNumberByNumberAMissingOneCountingAsZero) {
  struct Case {
    const char* lower;
    const char* higher;
  } cases[] = {
      {"17.0.9", "17.0.10"},   {"17.0.4", "17.0.4.1"}, {"1.8.0_391", "1.8.0_401"},
      {"1.8.0_401", "11.0.1"}, {"17", "17.0.1"},       {"17.0.10", "21"},
  };
  for (const Case& c : cases) {
    JavaVersion lower = {}, higher = {};
    ASSERT_TRUE(parseJavaVersion(c.lower, &lower));
    ASSERT_TRUE(parseJavaVersion(c.higher, &higher));
    // Both directions are checked, since a comparison that always answered "less" would pass the
    // first one alone.
    EXPECT_LT(compareJavaVersions(lower, higher), 0) << c.lower << " < " << c.higher;
    EXPECT_GT(compareJavaVersions(higher, lower), 0) << c.higher << " > " << c.lower;
  }
  // A missing number must count as equal to a zero and not merely as lower, or two sources writing
  // the same version differently would never tie.
  JavaVersion a = {}, b = {};
  ASSERT_TRUE(parseJavaVersion("17.0.0", &a));
  ASSERT_TRUE(parseJavaVersion("17", &b));
  EXPECT_EQ(0, compareJavaVersions(a, b));
}

// The key must start its line in exactly this case; only a byte order mark may precede it at the
// start of the file. The first such line decides, quotes must be closed, and an empty value or one
// with a null byte inside is refused.
TEST(ReleaseFile, JavaVersionQuotedOrNotOfTheExactKey) {
  struct Case {
    // A std::string, because one row holds a null byte in the middle of its 18 characters and a C
    // string would end there.
    std::string text;
    const char* version;  // nullptr: none
  } cases[] = {
      {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.10\"\nJAVA_VERSION_DATE=\"2024-01-16\"\n", "17.0.10"},
      {"JAVA_VERSION=17.0.4.1\n", "17.0.4.1"},
      {"\xEF\xBB\xBFJAVA_VERSION=\"21.0.2\"\n", "21.0.2"},
      {"\xEF\xBB\xBF", nullptr},
      {"JAVA_VERSION=\"1.8.0_391\"\r\nOS_NAME=\"Windows\"\r\n", "1.8.0_391"},
      {"JAVA_VERSION_DATE=\"2024-01-16\"\nJAVA_VERSION=\"21.0.2\"", "21.0.2"},
      {"JAVA_VERSION=  \"11.0.22\"  \r\n", "11.0.22"},
      {"JAVA_VERSION=\"17\"\nJAVA_VERSION=\"21\"\n", "17"},
      {"JAVA_VERSION=\"17.0.10\n", nullptr},
      {"JAVA_VERSION=\"\"\n", nullptr},
      {"JAVA_VERSION=\n", nullptr},
      {"JAVA_VERSION=\"\n", nullptr},
      {" JAVA_VERSION=\"17\"\n", nullptr},
      {"java_version=\"17\"\n", nullptr},
      {"JAVA_VERSION_DATE=\"2024-01-16\"\n", nullptr},
      {std::string("JAVA_VERSION=\"1\0\"\n", 18), nullptr},
      {"JAVA_VERSION=\"" + std::string(63, '7') + "\"\n", nullptr},
      {"JAVA_VERSION=\"" + std::string(62, '7') + "\"\n",
       "7777777777777777777777777777777"
       "7777777777777777777777777777777"},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Has room for 62 characters and the terminating null, so the row with 62 sevens just fits and
    // the one with 63 is refused instead of being cut. The initial text shows whether a refusal
    // wrote anything.
    char version[63] = "untouched";
    bool read = releaseJavaVersion(c.text.data(), c.text.size(), version, sizeof version);
    EXPECT_EQ(c.version != nullptr, read) << c.text;
    if (c.version) {
      EXPECT_STREQ(c.version, version) << c.text;
    } else {
      EXPECT_STREQ("untouched", version) << c.text;
    }
  }
}

// The text before the version takes 14 characters and the version 7. A length of 20 therefore ends
// after "17.0.1", which must not be reported as a version because its closing quote was not
// reached. A length of 22 ends just after that quote, so no line end is needed.
TEST(ReleaseFile, OnlyTheGivenLengthIsRead) {
  const char text[] = "JAVA_VERSION=\"17.0.10\"\n";
  char version[64] = {};
  EXPECT_FALSE(releaseJavaVersion(text, 20, version, sizeof version));
  EXPECT_TRUE(releaseJavaVersion(text, 22, version, sizeof version));
  EXPECT_STREQ("17.0.10", version);
}

// Looks the index up by key, so the tests don't depend on positions in the table. An unknown key
// records a failure and goes on with index 0, because a function that returns a value can't use a
// fatal assertion.
size_t sourceIndex(const char* key) {
  for (size_t i = 0; i < javaRuntimeSourceCount; ++i)
    if (strcmp(javaRuntimeSources[i].key, key) == 0) return i;
  ADD_FAILURE() << key;
  return 0;
}

// Builds a candidate as a survey of the registry would leave it; a null release stands for a home
// without a release file. The names are copied unchecked into the structure's arrays, so they must
// be short enough to fit.
JavaRuntimeCandidate candidate(const char* sourceKey, const char* keyName, const char* home, const char* release,
                               JavaRuntimeState state = JavaRuntimeState::Present) {
  JavaRuntimeCandidate c = {};
  c.source = sourceIndex(sourceKey);
  strcpy(c.keyName, keyName);
  strcpy(c.home, home);
  c.state = state;
  // Comes after the source and the key name are set: without a release version the version is
  // taken from the key name, less the prefix of its source ("zulu-17" gives 17).
  setCandidateVersion(&c, release);
  return c;
}

// These must equal the keys of the source table to the letter, since sourceIndex compares them
// exactly.
const char* const jdk = "SOFTWARE\\JavaSoft\\JDK";
const char* const jre = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
const char* const adoptium = "SOFTWARE\\Eclipse Adoptium\\JDK";
const char* const microsoft = "SOFTWARE\\Microsoft\\JDK";
const char* const zulu = "SOFTWARE\\Azul Systems\\Zulu";
const char* const liberica = "SOFTWARE\\BellSoft\\Liberica";

// The position in this table settles ties between equal versions, so moving an entry changes which
// runtime is chosen. Prefix and tail are listed too, as they say how a version subkey is named and
// where below it the home is stored.
TEST(JavaRuntimeSources, InTheOrderTiesGoWithTheirValues) {
  std::vector<std::string> listed;
  for (size_t i = 0; i < javaRuntimeSourceCount; ++i) {
    const JavaRuntimeSource& s = javaRuntimeSources[i];
    listed.push_back(std::string(s.key) + "|" + s.subkeyPrefix + "|" + s.subkeyTail + "|" + s.valueName);
  }
  EXPECT_EQ((std::vector<std::string>{
                "SOFTWARE\\JavaSoft\\JDK|||JavaHome",
                "SOFTWARE\\JavaSoft\\JRE|||JavaHome",
                "SOFTWARE\\JavaSoft\\Java Development Kit|||JavaHome",
                "SOFTWARE\\JavaSoft\\Java Runtime Environment|||JavaHome",
                "SOFTWARE\\Eclipse Adoptium\\JDK||\\hotspot\\MSI|Path",
                "SOFTWARE\\Eclipse Adoptium\\JRE||\\hotspot\\MSI|Path",
                "SOFTWARE\\Microsoft\\JDK||\\hotspot\\MSI|Path",
                "SOFTWARE\\Azul Systems\\Zulu|zulu-||InstallationPath",
                "SOFTWARE\\BellSoft\\Liberica|jdk-||InstallationPath",
            }),
            listed);
}

// The release text wins even when it can't be parsed: with key "17" and release "not a version"
// the version is unknown, with no return to the key name. The text is kept in either case, so that
// a listing can show it. A source's prefix is removed whatever its case, as "ZULU-21" shows.
TEST(CandidateVersion, FromTheReleaseFileElseFromTheKeyName) {
  struct Case {
    const char* source;
    const char* keyName;
    const char* release;
    const char* text;
    bool known;
    uint32_t major;
  } cases[] = {
      {jre, "1.8.0_391", nullptr, "1.8.0_391", true, 8},
      {jre, "1.8", nullptr, "1.8", true, 8},
      {jdk, "17", "17.0.10", "17.0.10", true, 17},
      {adoptium, "17.0.10.7", nullptr, "17.0.10.7", true, 17},
      {zulu, "zulu-17", nullptr, "17", true, 17},
      {zulu, "ZULU-21", nullptr, "21", true, 21},
      {liberica, "jdk-11", nullptr, "11", true, 11},
      {liberica, "jdk-11", "11.0.22", "11.0.22", true, 11},
      {jdk, "CurrentVersion", nullptr, "CurrentVersion", false, 0},
      {jdk, "17", "not a version", "not a version", false, 0},
  };
  for (const Case& c : cases) {
    JavaRuntimeCandidate got = candidate(c.source, c.keyName, "C:\\j", c.release);
    EXPECT_STREQ(c.text, got.versionText) << c.keyName;
    EXPECT_EQ(c.release != nullptr, got.versionFromRelease) << c.keyName;
    EXPECT_EQ(c.known, got.versionKnown) << c.keyName;
    // The numbers mean something only for a known version.
    if (c.known) EXPECT_EQ(c.major, got.version.parts[0]) << c.keyName;
  }
}

TEST(ChooseJavaRuntime, TheHighestOfTheMajorThenTheEarlierSourceThenTheLowerHome) {
  using S = JavaRuntimeState;
  struct Case {
    const char* name;
    std::vector<JavaRuntimeCandidate> candidates;
    uint32_t major;
    // Index into candidates, or -1 when none qualifies.
    int chosen;
  } cases[] = {
      {"17.0.10 over 17.0.9",
       {candidate(jdk, "17.0.9", "C:\\a", nullptr), candidate(jdk, "17.0.10", "C:\\b", nullptr)}, 17, 1},
      {"17.0.4.1 over 17.0.4",
       {candidate(adoptium, "17.0.4.1", "C:\\a", nullptr), candidate(jdk, "17", "C:\\b", "17.0.4")}, 17, 0},
      {"the release file over the key's name",
       {candidate(jdk, "17.0.12", "C:\\a", "17.0.2"), candidate(jdk, "17.0.3", "C:\\b", nullptr)}, 17, 1},
      {"another major is never taken",
       {candidate(jdk, "21.0.2", "C:\\a", nullptr), candidate(jre, "1.8.0_391", "C:\\b", nullptr)}, 17, -1},
      {"1.8.0_391 is 8",
       {candidate(jdk, "21.0.2", "C:\\a", nullptr), candidate(jre, "1.8.0_391", "C:\\b", nullptr),
        candidate(jre, "1.8.0_401", "C:\\c", nullptr, S::OtherBitness)},
       8, 1},
      {"only a present one",
       {candidate(jdk, "17.0.12", "C:\\a", nullptr, S::DirectoryGone),
        candidate(jdk, "17.0.11", "C:\\b", nullptr, S::OtherBitness),
        candidate(jdk, "17.0.13", "C:\\c", nullptr, S::NoJavaExe),
        candidate(jdk, "17.0.14", "\\\\server\\d", nullptr, S::NotLocal),
        candidate(jdk, "17.0.15", "C:\\e", nullptr, S::NotAProgram), candidate(jdk, "17.0.1", "C:\\f", nullptr)},
       17, 5},
      {"a tie goes to the earlier source",
       {candidate(zulu, "zulu-17", "C:\\a", "17.0.10"), candidate(microsoft, "17.0.10", "C:\\b", nullptr),
        candidate(adoptium, "17.0.10", "C:\\c", nullptr)},
       17, 2},
      {"then to the lower home, whatever the case",
       {candidate(jdk, "17.0.10", "C:\\Java\\b", nullptr), candidate(jdk, "17.0.10.0", "c:\\java\\A", nullptr),
        candidate(jdk, "17.0.10", "C:\\Java\\c", nullptr)},
       17, 1},
      {"no version known is never taken", {candidate(jdk, "CurrentVersion", "C:\\a", nullptr)}, 17, -1},
      {"none", {}, 17, -1},
  };
  // The empty row also passes a count of zero, where data() may be null.
  for (const Case& c : cases)
    EXPECT_EQ(c.chosen, chooseJavaRuntime(c.candidates.data(), c.candidates.size(), c.major)) << c.name;
}

TEST(JavaRuntimeListing, EachCandidateWithItsVersionAndWhyItWasOrWasNotTaken) {
  using S = JavaRuntimeState;
  std::vector<JavaRuntimeCandidate> c = {
      candidate(jdk, "17.0.10", "C:\\Java\\jdk-17.0.10", "17.0.10"),
      candidate(jdk, "17.0.9", "C:\\Java\\jdk-17.0.9", nullptr),
      candidate(jdk, "21", "C:\\Java\\jdk-21", "21.0.2"),
      candidate(jdk, "17.0.11", "C:\\Java\\jdk-17.0.11", nullptr, S::DirectoryGone),
      candidate(adoptium, "17.0.12.7", "C:\\Adoptium\\jdk-17.0.12", "17.0.12", S::OtherBitness),
      candidate(zulu, "zulu-17", "C:\\Zulu\\zulu-17", nullptr, S::NoJavaExe),
      candidate(jdk, "CurrentVersion", "C:\\x", nullptr),
  };
  // Taken from the real chooser, so that the line marked "taken" is checked against the same rules
  // that give the other lines their reasons.
  int chosen = chooseJavaRuntime(c.data(), c.size(), 17);
  ASSERT_EQ(0, chosen);
  char text[4096];
  // A runtime that can't be used is listed with its state even when its version is higher than the
  // chosen one, as 17.0.11 is here; only usable ones get a reason that concerns the version.
  formatJavaRuntimeListing(c.data(), c.size(), 17, chosen, "HKLM, 32-bit view", false, text, sizeof text);
  EXPECT_STREQ(
      "Java runtimes registered now (HKLM, 32-bit view):\n"
      "  C:\\Java\\jdk-17.0.10: version 17.0.10 (release file), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.10: taken\n"
      "  C:\\Java\\jdk-17.0.9: version 17.0.9 (key name), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.9: not the highest of "
      "major 17\n"
      "  C:\\Java\\jdk-21: version 21.0.2 (release file), HKLM\\SOFTWARE\\JavaSoft\\JDK\\21: other major (21)\n"
      "  C:\\Java\\jdk-17.0.11: version 17.0.11 (key name), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.11: directory gone\n"
      "  C:\\Adoptium\\jdk-17.0.12: version 17.0.12 (release file), HKLM\\SOFTWARE\\Eclipse "
      "Adoptium\\JDK\\17.0.12.7\\hotspot\\MSI: other bitness\n"
      "  C:\\Zulu\\zulu-17: version 17 (key name), HKLM\\SOFTWARE\\Azul Systems\\Zulu\\zulu-17: no bin\\java.exe\n"
      "  C:\\x: version unknown, HKLM\\SOFTWARE\\JavaSoft\\JDK\\CurrentVersion: no version known\n",
      text);

  // Without a major asked, as beside an explicit javapath.
  formatJavaRuntimeListing(c.data(), 3, 0, -1, "HKLM, 64-bit view", false, text, sizeof text);
  // With major 0 and no chosen index there is nothing to compare with, so present runtimes of
  // different majors are all "usable". The count of 3 leaves out the later candidates.
  EXPECT_STREQ(
      "Java runtimes registered now (HKLM, 64-bit view):\n"
      "  C:\\Java\\jdk-17.0.10: version 17.0.10 (release file), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.10: usable\n"
      "  C:\\Java\\jdk-17.0.9: version 17.0.9 (key name), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.9: usable\n"
      "  C:\\Java\\jdk-21: version 21.0.2 (release file), HKLM\\SOFTWARE\\JavaSoft\\JDK\\21: usable\n",
      text);

  // With no candidates the sentence replaces the heading, and the null array is not read.
  formatJavaRuntimeListing(nullptr, 0, 17, -1, "HKLM, 32-bit view", false, text, sizeof text);
  EXPECT_STREQ("No Java runtime is registered now (HKLM, 32-bit view).\n", text);
}

// A line is written whole or not at all. A candidate's line is kept only if the cut mark would
// still fit after it, even when it is the last one, so a buffer that could hold both lines but not
// the mark as well ends after the first. The heading needs room only for itself and the null.
TEST(JavaRuntimeListing, CutAtALineEndWhenTheBufferIsFullOrTheSurveyWas) {
  std::vector<JavaRuntimeCandidate> c = {candidate(jdk, "17.0.10", "C:\\a", nullptr),
                                         candidate(jdk, "17.0.9", "C:\\b", nullptr)};
  const std::string heading = "Java runtimes registered now (v):\n";
  const std::string first = "  C:\\a: version 17.0.10 (key name), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.10: usable\n";
  const std::string second = "  C:\\b: version 17.0.9 (key name), HKLM\\SOFTWARE\\JavaSoft\\JDK\\17.0.9: usable\n";
  // Six characters. The heading has 34, so a buffer of 40 has no room left for the mark with its
  // null and shows the heading alone; at 34 even the heading doesn't fit and the text is empty.
  const std::string cut = "  ...\n";
  struct Case {
    size_t size;
    // Set when the survey itself stopped early: the mark then follows although both lines fit.
    bool truncated;
    std::string text;
  } cases[] = {
      {4096, false, heading + first + second},
      {4096, true, heading + first + second + cut},
      {heading.size() + first.size() + second.size() + cut.size() + 1, false, heading + first + second},
      {heading.size() + first.size() + second.size() + cut.size(), false, heading + first + cut},
      {heading.size() + first.size() + cut.size() + 1, false, heading + first + cut},
      {heading.size() + cut.size(), false, heading},
      {heading.size() + 1, false, heading},
      {heading.size(), false, ""},
      {1, false, ""},
  };
  for (const Case& k : cases) {
    // Filled with a character other than null, so an empty result shows that the terminator was
    // really written, down to a buffer of one byte.
    std::vector<char> text(k.size, 'x');
    formatJavaRuntimeListing(c.data(), c.size(), 0, -1, "v", k.truncated, text.data(), text.size());
    EXPECT_EQ(k.text, std::string(text.data())) << k.size;
  }
}

TEST(ChosenJavaRuntime, BinDirectoryAndDescription) {
  JavaRuntimeCandidate c = candidate(jdk, "17.0.10", "C:\\Java\\jdk-17.0.10", "17.0.10");
  char text[256];
  ASSERT_TRUE(javaRuntimeBinDirectory(c, text, sizeof text));
  EXPECT_STREQ("C:\\Java\\jdk-17.0.10\\bin\\", text);
  ASSERT_TRUE(formatChosenJavaRuntime(c, 17, text, sizeof text));
  EXPECT_STREQ("the Java runtime C:\\Java\\jdk-17.0.10, version 17.0.10, chosen by javapath auto:17", text);
  // The length without the terminating null is one byte too few. The result must then be empty and
  // not a shortened path, which could name another directory.
  EXPECT_FALSE(javaRuntimeBinDirectory(c, text, strlen("C:\\Java\\jdk-17.0.10\\bin\\")));
  EXPECT_STREQ("", text);
  EXPECT_FALSE(formatChosenJavaRuntime(c, 17, text, 20));
  EXPECT_STREQ("", text);

  // A home that already ends in a backslash, such as the root of a drive, must not get a second
  // one.
  JavaRuntimeCandidate root = candidate(jdk, "17", "D:\\", nullptr);
  ASSERT_TRUE(javaRuntimeBinDirectory(root, text, sizeof text));
  EXPECT_STREQ("D:\\bin\\", text);
}

// Builds a program file of exactly the given length: "MZ", the offset of the PE header as four
// little-endian bytes at 0x3C, and at that offset the signature followed by the machine type.
// Whatever would lie past the end is left out, so a short length makes a truncated file.
std::vector<unsigned char> peFile(uint32_t offset, const char* signature, uint16_t machine, size_t length) {
  std::vector<unsigned char> bytes(length, 0);
  if (length >= 2) bytes[0] = 'M', bytes[1] = 'Z';
  for (int i = 0; i < 4 && 0x3C + i < static_cast<int>(length); ++i) bytes[0x3C + i] = (offset >> (8 * i)) & 0xFF;
  // Copied by index because the signature contains null bytes.
  for (size_t i = 0; i < 4 && offset + i < length; ++i) bytes[offset + i] = static_cast<unsigned char>(signature[i]);
  if (offset + 5 < length) bytes[offset + 4] = machine & 0xFF, bytes[offset + 5] = machine >> 8;
  return bytes;
}

// The signature takes 4 bytes and the machine type 2, so in 0x200 bytes the last offset that works
// is 0x1FA; at 0x1FB the second machine byte would be at 0x200, just outside. The offset
// 0xFFFFFFF0 checks that adding to it can't wrap round into the buffer, and 0x3F bytes end one
// short of the full offset field.
TEST(PeMachineType, OfAHeaderWithinTheBytesRead) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool read;
    uint16_t machine;
  } cases[] = {
      {"i386", peFile(0x80, "PE\0\0", 0x14c, 0x200), true, 0x14c},
      {"AMD64", peFile(0x100, "PE\0\0", 0x8664, 0x200), true, 0x8664},
      {"signature at the very end", peFile(0x1FA, "PE\0\0", 0x8664, 0x200), true, 0x8664},
      {"machine past the end", peFile(0x1FB, "PE\0\0", 0x8664, 0x200), false, 0},
      {"offset past the end", peFile(0xFFFFFFF0u, "PE\0\0", 0x14c, 0x200), false, 0},
      {"no PE signature", peFile(0x80, "NE\0\0", 0x14c, 0x200), false, 0},
      {"no MZ", {'Z', 'M', 0, 0}, false, 0},
      {"shorter than a DOS header", peFile(0x10, "PE\0\0", 0x14c, 0x3F), false, 0},
      {"empty", {}, false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0, which the refused rows expect to find again.
    uint16_t machine = 0;
    EXPECT_EQ(c.read, peMachineType(c.bytes.data(), c.bytes.size(), &machine)) << c.name;
    EXPECT_EQ(c.machine, machine) << c.name;
  }
}

}  // namespace
