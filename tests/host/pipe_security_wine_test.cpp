// The Java process's output pipe is the host's alone: its security, read
// back in a real service run from the write end that the Java process is
// given, is the descriptor the host builds (pipe_descriptor.h) for its own
// token user: NETWORK denied, the user and SYSTEM allowed, nothing else,
// protected from inheritance.
#include "host_copy.h"
#include "pipe_descriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

std::vector<unsigned char> fromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  return bytes;
}

// The DACL's bytes, as long as the ACL says it is.
std::vector<unsigned char> aclBytes(const ACL* acl) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(acl);
  return std::vector<unsigned char>(start, start + acl->AclSize);
}

TEST(OutputPipe, TheEndGivenToTheJavaProcessHasTheHostsDescriptor) {
  HostCopy host{"Ulvane output pipe"};
  ASSERT_TRUE(host.writeStandInSettings());
  ASSERT_TRUE(host.standIn.setBehaviour("stdout-security=1\nlifetime-ms=0\n"));
  ASSERT_EQ(0u, host.run("-install").out.find("Successfully installed"));
  ASSERT_TRUE(startService(hostServiceName));
  std::string read, userHex;
  ASSERT_TRUE(host.standIn.waitFor("stdout-security=", 20000, &read));
  ASSERT_TRUE(host.standIn.waitFor("token-user=", 1000, &userHex));
  EXPECT_TRUE(waitForServiceState(hostServiceName, SERVICE_STOPPED, 20000)) << "the run goes on as usual";
  ASSERT_EQ(std::string::npos, read.find("error")) << read;

  std::vector<unsigned char> user = fromHex(userHex);
  unsigned char built[pipe_descriptor::maxBytes];
  ASSERT_NE(0u, buildPipeDescriptor(user.data(), user.size(), built, sizeof built)) << userHex;
  ACL* expected = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  ASSERT_TRUE(GetSecurityDescriptorDacl(built, &present, &expected, &defaulted));

  std::vector<unsigned char> descriptor = fromHex(read);
  ASSERT_TRUE(IsValidSecurityDescriptor(descriptor.data()));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.data(), &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited: control " << control;
  ACL* dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl) << "a DACL of its own, not the default";
  EXPECT_EQ(aclBytes(expected), aclBytes(dacl));

  // Entry by entry, as a reader of the pipe's security sees them.
  ASSERT_EQ(user.size() == 12 ? 2u : 3u, dacl->AceCount);
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID network = nullptr, system = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_NETWORK_RID, 0, 0, 0, 0, 0, 0, 0, &network));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  struct Entry {
    BYTE type;
    PSID sid;
  } entries[] = {{ACCESS_DENIED_ACE_TYPE, network}, {ACCESS_ALLOWED_ACE_TYPE, user.data()},
                 {ACCESS_ALLOWED_ACE_TYPE, system}};
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    const ACCESS_ALLOWED_ACE* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(entries[i].type, entry->Header.AceType) << i;
    EXPECT_EQ(0u, entry->Header.AceFlags) << i << ": neither inherited nor passed on";
    EXPECT_EQ(static_cast<DWORD>(FILE_ALL_ACCESS), entry->Mask) << i;
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&entry->SidStart), entries[i].sid)) << i;
  }
  FreeSid(network);
  FreeSid(system);
}

}  // namespace
