// The Java process's output pipe is the host's alone: its security, read
// back in a real service run from the write end that the Java process is
// given, is the descriptor the host builds (output_pipe_descriptor.h) for its own
// token user: NETWORK denied, the user and SYSTEM allowed, nothing else,
// protected from inheritance. Wine has no remote clients and gives every
// pipe server the client's full impersonation whatever the client asked
// (a probe of ImpersonateNamedPipeClient shows SecurityImpersonation with and
// without SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION), so the pipe's
// modes and the client end's flags are read from host_control_probe's log.
#include "host_copy.h"
#include "output_pipe_descriptor.h"
#include "probe_service.h"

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

struct VersionCase {
  const char* version;
  bool vista;
};

class OutputPipeCalls : public ProbeService, public ::testing::WithParamInterface<VersionCase> {};

// The pipe refuses remote clients itself from Vista on (before, only its
// DACL does); its client end lets the host be identified, never acted as.
TEST_P(OutputPipeCalls, RemoteClientsAreRefusedFromVistaOnAndTheClientEndAllowsIdentificationOnly) {
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", GetParam().version));
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  std::vector<std::string> calls;
  for (const std::string& line : logLines())
    if (line.compare(0, 11, "output-pipe") == 0) calls.push_back(line);
  const DWORD openMode = PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
  const DWORD pipeMode = GetParam().vista ? PIPE_REJECT_REMOTE_CLIENTS : 0;
  const DWORD clientFlags = FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  std::vector<std::string> expected = {
      "output-pipe open-mode=" + std::to_string(openMode) + " pipe-mode=" + std::to_string(pipeMode) +
          " descriptor=1 inheritable=0 created=1",
      "output-pipe-client flags=" + std::to_string(clientFlags) + " descriptor=0 inheritable=1 opened=1"};
  EXPECT_EQ(expected, calls);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
}

// Windows 2000 before its second service pack refuses the two flags it does
// not know with ERROR_INVALID_PARAMETER: the pipe is then made again without
// them, and still with the host's own descriptor, never the default security.
TEST_P(OutputPipeCalls, AWindowsThatRefusesTheNewerFlagsGetsThePipeWithoutThemAndWithTheDescriptor) {
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", GetParam().version));
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.old-pipe-flags", ""));
  ASSERT_NO_FATAL_FAILURE(startWith("stdin=obey\n"));
  std::vector<std::string> calls;
  for (const std::string& line : logLines())
    if (line.compare(0, 12, "output-pipe ") == 0) calls.push_back(line);
  const DWORD openMode = PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED;
  const DWORD pipeMode = GetParam().vista ? PIPE_REJECT_REMOTE_CLIENTS : 0;
  std::vector<std::string> expected = {
      "output-pipe open-mode=" + std::to_string(openMode | FILE_FLAG_FIRST_PIPE_INSTANCE) +
          " pipe-mode=" + std::to_string(pipeMode) + " descriptor=1 inheritable=0 created=0",
      "output-pipe open-mode=" + std::to_string(openMode) + " pipe-mode=0 descriptor=1 inheritable=0 created=1"};
  EXPECT_EQ(expected, calls);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
  EXPECT_EQ("x", probe.standIn.stdinBytes());
}

INSTANTIATE_TEST_SUITE_P(Versions, OutputPipeCalls,
                         ::testing::Values(VersionCase{"win2k", false}, VersionCase{"winxp", false},
                                           VersionCase{"vista", true}, VersionCase{"win10", true}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.version);
                         });

}  // namespace
