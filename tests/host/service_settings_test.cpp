// The registration's settings: the four keys as lines of the settings file,
// the account names, the start values, the dependency list, the paths'
// relation; and the service's own SID with the SHA-1 it is derived from.
#include "service_settings.h"
#include "service_sid.h"
#include "settings.h"
#include "sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string hex(const uint8_t (&digest)[sha1DigestBytes]) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TEST(Sha1, PublishedVectorsAndEveryPaddingLengthAgreesWithItsBlocks) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // 56 bytes: the length no longer fits the first padded block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // 64 bytes: one whole block and a block of padding alone.
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
  };
  for (const Case& c : cases) {
    uint8_t digest[sha1DigestBytes];
    sha1(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), digest);
    EXPECT_EQ(c.digest, hex(digest)) << c.input.size() << " bytes";
  }
}

TEST(ServiceSid, TheKnownPairAndTheNameInAnyCase) {
  char sid[96];
  for (const char* name : {"TrustedInstaller", "TRUSTEDINSTALLER", "trustedinstaller"}) {
    ASSERT_TRUE(formatServiceSid(name, sid, sizeof sid)) << name;
    EXPECT_STREQ("S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", sid) << name;
  }
  uint32_t words[serviceSidHashWords];
  ASSERT_TRUE(serviceSidSubAuthorities("TrustedInstaller", words));
  EXPECT_EQ(956008885u, words[0]);
  EXPECT_EQ(2271478464u, words[4]);
  ASSERT_TRUE(formatServiceSid("UlvaneServerManager", sid, sizeof sid));
  EXPECT_EQ(0, strncmp(sid, "S-1-5-80-", 9)) << sid;
  EXPECT_STRNE("S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", sid);
}

TEST(ServiceSid, RefusedNamesAndRoomLeaveTheBufferEmpty) {
  char sid[96] = "x";
  EXPECT_FALSE(formatServiceSid("", sid, sizeof sid));
  EXPECT_STREQ("", sid);
  EXPECT_FALSE(formatServiceSid("Dienst\xE4", sid, sizeof sid));
  EXPECT_FALSE(formatServiceSid(std::string(257, 'a').c_str(), sid, sizeof sid));
  EXPECT_TRUE(formatServiceSid(std::string(256, 'a').c_str(), sid, sizeof sid));
  char small[20] = "x";
  EXPECT_FALSE(formatServiceSid("TrustedInstaller", small, sizeof small));
  EXPECT_STREQ("", small);
}

TEST(ServiceAccount, KindsRegisteredNamesAndWhatEachNeeds) {
  const char* service = "UlvaneServerManager";
  struct Case {
    const char* name;
    AccountKind kind;
    const char* registered;
    bool password, logonRight;
    unsigned oldest;
  } cases[] = {
      {"", AccountKind::LocalSystem, "LocalSystem", false, false, 500},
      {"LocalSystem", AccountKind::LocalSystem, "LocalSystem", false, false, 500},
      {".\\localsystem", AccountKind::LocalSystem, "LocalSystem", false, false, 500},
      {"NT AUTHORITY\\SYSTEM", AccountKind::LocalSystem, "LocalSystem", false, false, 500},
      {"LocalService", AccountKind::LocalService, "NT AUTHORITY\\LocalService", false, false, 501},
      {"nt authority\\localservice", AccountKind::LocalService, "NT AUTHORITY\\LocalService", false, false, 501},
      {"NetworkService", AccountKind::NetworkService, "NT AUTHORITY\\NetworkService", false, false, 501},
      {"NT AUTHORITY\\NetworkService", AccountKind::NetworkService, "NT AUTHORITY\\NetworkService", false, false,
       501},
      {"NT SERVICE\\UlvaneServerManager", AccountKind::Virtual, "NT SERVICE\\UlvaneServerManager", false, false,
       601},
      {"NT SERVICE\\OtherService", AccountKind::Invalid, "", false, false, 500},
      {"CORP\\ulvane$", AccountKind::GroupManaged, "CORP\\ulvane$", false, true, 602},
      {"ulvane$", AccountKind::GroupManaged, ".\\ulvane$", false, true, 602},
      {"CORP\\svc-ulvane", AccountKind::User, "CORP\\svc-ulvane", true, true, 500},
      {".\\ulvane", AccountKind::User, ".\\ulvane", true, true, 500},
      {"ulvane@corp.example", AccountKind::User, "ulvane@corp.example", true, true, 500},
      {"ulvane", AccountKind::User, ".\\ulvane", true, true, 500},
      {"CORP\\", AccountKind::Invalid, "", false, false, 500},
      {"\\ulvane", AccountKind::Invalid, "", false, false, 500},
      {"A\\B\\C", AccountKind::Invalid, "", false, false, 500},
      {"CORP\\$", AccountKind::Invalid, "", false, false, 500},
      {"@corp", AccountKind::Invalid, "", false, false, 500},
      {"CORP\\a@b", AccountKind::Invalid, "", false, false, 500},
      {"a\"b", AccountKind::Invalid, "", false, false, 500},
      {"a\tb", AccountKind::Invalid, "", false, false, 500},
  };
  for (const Case& c : cases) {
    AccountKind kind = classifyAccount(c.name, service);
    EXPECT_EQ(c.kind, kind) << c.name;
    char registered[256] = "x";
    EXPECT_EQ(kind != AccountKind::Invalid, registeredAccountName(kind, c.name, registered, sizeof registered))
        << c.name;
    EXPECT_STREQ(c.registered, registered) << c.name;
    EXPECT_EQ(c.password, accountNeedsPassword(kind)) << c.name;
    EXPECT_EQ(c.logonRight, accountNeedsLogonRight(kind)) << c.name;
    EXPECT_EQ(c.oldest, accountOldestWindows(kind)) << c.name;
  }
  char small[12];
  EXPECT_FALSE(registeredAccountName(AccountKind::LocalService, "LocalService", small, sizeof small));
  EXPECT_FALSE(registeredAccountName(AccountKind::User, "1234567890", small, sizeof small)) << "with .\\ 13 bytes";
  EXPECT_TRUE(registeredAccountName(AccountKind::User, "123456789", small, sizeof small));
  EXPECT_STREQ(".\\123456789", small);
}

TEST(ServiceStartValue, TheThreeWordsInAnyCaseAndNothingElse) {
  EXPECT_EQ(ServiceStart::Automatic, parseServiceStart(""));
  EXPECT_EQ(ServiceStart::Automatic, parseServiceStart("AUTO"));
  EXPECT_EQ(ServiceStart::Delayed, parseServiceStart("Delayed"));
  EXPECT_EQ(ServiceStart::Manual, parseServiceStart("manual"));
  for (const char* bad : {"automatic", "disabled", "demand", "auto delayed", "2"})
    EXPECT_EQ(ServiceStart::Invalid, parseServiceStart(bad)) << bad;
}

std::string listText(const char* list) {
  std::string text;
  for (const char* p = list; *p; p += strlen(p) + 1) text += std::string(p) + "|";
  return text;
}

TEST(DependencyList, NamesTrimmedEmptiesDroppedTwoZerosAtTheEnd) {
  struct Case {
    const char* text;
    const char* names;
    size_t count;
  } cases[] = {
      {"", "", 0},
      {" ; ;", "", 0},
      {"Tcpip", "Tcpip|", 1},
      {" Tcpip ; LanmanWorkstation;;Dnscache ", "Tcpip|LanmanWorkstation|Dnscache|", 3},
  };
  for (const Case& c : cases) {
    char list[64];
    memset(list, 'x', sizeof list);
    size_t count = 99;
    ASSERT_TRUE(buildDependencyList(c.text, list, sizeof list, &count)) << c.text;
    EXPECT_EQ(c.names, listText(list)) << c.text;
    EXPECT_EQ(c.count, count) << c.text;
    const char* end = list;
    while (*end) end += strlen(end) + 1;
    EXPECT_EQ('\0', end[0]);
    if (end == list) EXPECT_EQ('\0', list[1]) << "an empty list is two zeros too";
  }
  char list[8];
  size_t count = 0;
  EXPECT_TRUE(buildDependencyList("abc;de", list, sizeof list, &count)) << "abc0de00: 8 bytes";
  EXPECT_FALSE(buildDependencyList("abc;def", list, sizeof list, &count));
  EXPECT_EQ(0u, count);
  EXPECT_STREQ("", list);
}

TEST(PathRelation, SameAboveInsideAndApartByWholeComponents) {
  struct Case {
    const char* first;
    const char* second;
    PathRelation relation;
  } cases[] = {
      {"C:\\Program Files\\Ulvane", "c:/program files/ulvane/", PathRelation::Same},
      {"C:\\Program Files\\Ulvane\\logs", "C:\\Program Files\\Ulvane", PathRelation::FirstInsideSecond},
      {"C:\\Program Files", "C:\\Program Files\\Ulvane", PathRelation::SecondInsideFirst},
      {"C:\\", "C:\\Program Files\\Ulvane", PathRelation::SecondInsideFirst},
      {"C:\\Program Files\\UlvaneLogs", "C:\\Program Files\\Ulvane", PathRelation::Apart},
      {"D:\\Ulvane", "C:\\Ulvane", PathRelation::Apart},
      {"\\\\server\\share\\logs", "C:\\Ulvane", PathRelation::Apart},
      {"\\\\server\\share\\logs", "\\\\SERVER\\share", PathRelation::FirstInsideSecond},
      {"C:\\ProgramData\\Ulvane\\logs", "C:\\Program Files\\Ulvane", PathRelation::Apart},
  };
  for (const Case& c : cases) EXPECT_EQ(c.relation, relatePaths(c.first, c.second)) << c.first << " " << c.second;
}

TEST(FullPath, ADriveOrAShareAndNothingRelative) {
  for (const char* path : {"D:\\logs", "c:/logs", "C:\\", "\\\\server\\share", "//server/share/logs"})
    EXPECT_TRUE(isFullPath(path)) << path;
  for (const char* path : {"", "logs", "D:logs", "\\logs", "\\\\", "\\\\\\x", "1:\\logs", ".\\logs"})
    EXPECT_FALSE(isFullPath(path)) << path;
}

TEST(ServiceSettingsLines, TheFourKeysInAnyCaseAndAValueTooLongForItsField) {
  char javaDirectory[256] = {}, javaExecutable[256] = {}, homeDirectory[256] = {}, classPath[4096] = {};
  ServiceSettings service = {};
  SettingsFields fields = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath},
                           &service};
  auto apply = [&](std::string line, const char** rejected = nullptr) {
    return applySettingsLine(&line[0], fields, rejected);
  };
  EXPECT_EQ(SettingsLineOutcome::Applied, apply("ServiceAccount: NT AUTHORITY\\LocalService\r\n"));
  EXPECT_EQ(SettingsLineOutcome::Ignored, apply("servicestart :x\n")) << "the key untrimmed is another key";
  EXPECT_STREQ("", service.start);
  EXPECT_EQ(SettingsLineOutcome::Applied, apply("SERVICESTART: delayed\n"));
  EXPECT_EQ(SettingsLineOutcome::Applied, apply("servicedependson: Tcpip; Dnscache\n"));
  EXPECT_EQ(SettingsLineOutcome::Applied, apply("servicelogdir: D:\\Ulvane logs\\\n"));
  EXPECT_STREQ("NT AUTHORITY\\LocalService", service.account);
  EXPECT_STREQ("delayed", service.start);
  EXPECT_STREQ("Tcpip; Dnscache", service.dependencies);
  EXPECT_STREQ("D:\\Ulvane logs\\", service.logDirectory);
  EXPECT_STREQ("", javaDirectory) << "no other field is touched";

  const char* rejected = nullptr;
  EXPECT_EQ(SettingsLineOutcome::ValueTooLong, apply("servicestart: " + std::string(32, 'a'), &rejected));
  EXPECT_STREQ("servicestart", rejected);
  EXPECT_STREQ("delayed", service.start) << "left as it was";
  EXPECT_EQ(SettingsLineOutcome::Applied, apply("servicestart: " + std::string(31, 'a')));

  fields.service = nullptr;
  EXPECT_EQ(SettingsLineOutcome::Ignored, apply("servicestart: manual\n")) << "without the record, as before";
}

}  // namespace
