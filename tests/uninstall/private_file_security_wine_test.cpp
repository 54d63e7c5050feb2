// The self-removal script file's own security. Its exact entries are read
// back from the descriptor that CreateFileA is given, through the system's
// own ACL calls; on disk Wine keeps a DACL only as Unix mode bits, which still
// tell a protected file (no Everyone entry) from a default one.
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "private_file_security.h"
#include "self_removal.h"
#include "test_support.h"

using namespace ulvane_test;

namespace {

std::string sidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

// Each entry of a DACL as "TYPE FLAGS MASK SID".
std::vector<std::string> entriesOf(PACL acl) {
  std::vector<std::string> entries;
  for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) return {"unreadable entry"};
    ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    char head[48];
    std::snprintf(head, sizeof head, "%u %u 0x%lx ", allowed->Header.AceType, allowed->Header.AceFlags,
                  static_cast<unsigned long>(allowed->Mask));
    entries.push_back(head + sidText(&allowed->SidStart));
  }
  return entries;
}

std::string allowedFullControl(const char* sid) { return "0 0 0x1f01ff " + std::string(sid); }

// The DACL, its control bits and owner of the descriptor `security` gives.
struct DescriptorSeen {
  std::vector<std::string> entries;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  bool hasOwner = true;
  bool inheritHandle = true;
};

DescriptorSeen see(PrivateFileSecurity& security) {
  DescriptorSeen seen;
  SECURITY_ATTRIBUTES* attributes = security.attributes();
  if (!attributes) return seen;
  PSECURITY_DESCRIPTOR descriptor = attributes->lpSecurityDescriptor;
  seen.inheritHandle = attributes->bInheritHandle != FALSE;
  EXPECT_TRUE(IsValidSecurityDescriptor(descriptor));
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &seen.control, &revision);
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  EXPECT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  EXPECT_TRUE(present && acl);
  EXPECT_FALSE(defaulted);
  seen.entries = entriesOf(acl);
  PSID owner = nullptr;
  GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
  seen.hasOwner = owner != nullptr;
  return seen;
}

PSID sidFrom(const char* text, std::vector<char>* storage) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidA(text, &sid)) return nullptr;
  storage->assign(static_cast<char*>(sid), static_cast<char*>(sid) + GetLengthSid(sid));
  LocalFree(sid);
  return storage->data();
}

TEST(PrivateFileSecurity, GrantsFullControlToSystemAndTheOwnerOnlyAndIsProtected) {
  const struct {
    const char* owner;
    std::vector<std::string> entries;
  } cases[] = {
      {"S-1-5-32-544", {allowedFullControl("S-1-5-18"), allowedFullControl("S-1-5-32-544")}},  // elevated
      {"S-1-5-21-1-2-3-1001", {allowedFullControl("S-1-5-18"), allowedFullControl("S-1-5-21-1-2-3-1001")}},
      {"S-1-5-18", {allowedFullControl("S-1-5-18")}},  // run as SYSTEM: one entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    std::vector<char> storage;
    PSID owner = sidFrom(c.owner, &storage);
    ASSERT_TRUE(owner != nullptr);
    PrivateFileSecurity security;
    ASSERT_TRUE(security.build(owner));
    DescriptorSeen seen = see(security);
    EXPECT_EQ(c.entries, seen.entries);
    // Nothing inherited from the directory, and the owner is the token's default.
    EXPECT_EQ(SE_DACL_PRESENT | SE_DACL_PROTECTED, seen.control & (SE_DACL_PRESENT | SE_DACL_PROTECTED));
    EXPECT_FALSE(seen.hasOwner);
    EXPECT_FALSE(seen.inheritHandle);
  }
  PrivateFileSecurity none;
  EXPECT_FALSE(none.build(nullptr));
  EXPECT_EQ(nullptr, none.attributes());
}

TEST(PrivateFileSecurity, TheOwnerIsTheOneTheTokenGivesNewObjects) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  char buffer[256];
  DWORD needed = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &needed));
  CloseHandle(token);
  std::string owner = sidText(reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner);

  PrivateFileSecurity security;
  ASSERT_TRUE(security.buildForTokenOwner());
  std::vector<std::string> expected = {allowedFullControl("S-1-5-18")};
  if (owner != "S-1-5-18") expected.push_back(allowedFullControl(owner.c_str()));
  EXPECT_EQ(expected, see(security).entries);
}

// The DACL of the file at `path`, as entries.
std::vector<std::string> fileEntries(const std::string& path) {
  std::vector<char> descriptor(4096);
  DWORD needed = 0;
  if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                        static_cast<DWORD>(descriptor.size()), &needed))
    return {"unreadable"};
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted) || !present) return {"no DACL"};
  return entriesOf(acl);
}

bool holdsEveryone(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries)
    if (entry.size() >= 7 && entry.compare(entry.size() - 7, 7, "S-1-1-0") == 0) return true;
  return false;
}

bool existsOnDisk(const char* path, void*) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

TEST(PrivateFileSecurity, TheScriptFileReadsBackWithoutTheEveryoneEntry) {
  std::string temporary = freshDirectory("Ulvane script security");
  ASSERT_FALSE(temporary.empty());
  // A file made as the directory would make it: Wine gives it an Everyone entry.
  std::string plain = temporary + "\\plain.txt";
  ASSERT_TRUE(writeFile(plain, "x"));
  ASSERT_TRUE(holdsEveryone(fileEntries(plain))) << "this Wine cannot tell the two apart";

  char script[256];
  ASSERT_TRUE(writeRemovalScript("C:\\Ulvane\\UlvaneUninstall.exe", "C:\\Ulvane\\", (temporary + "\\T2").c_str(),
                                 existsOnDisk, nullptr, script, sizeof script));
  std::vector<std::string> entries = fileEntries(script);
  EXPECT_FALSE(holdsEveryone(entries)) << ::testing::PrintToString(entries);
  EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), allowedFullControl("S-1-5-18")))
      << ::testing::PrintToString(entries);
  // Still the uninstaller's own to read and delete, as the script does.
  std::string text;
  EXPECT_TRUE(readFile(script, &text));
  EXPECT_NE(std::string::npos, text.find(":loop\r\n"));
  EXPECT_TRUE(DeleteFileA(script));
}

}  // namespace
