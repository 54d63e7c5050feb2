// "-install" and "-uninstall" of the real program, against this prefix's
// Service Control Manager.
#include "host_copy.h"
#include "registered_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

// The description services.msc shows, as the Service Control Manager gives it
// back; "(none)" when the query fails.
std::string description(const char* name) {
  std::string text = "(none)";
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
  std::vector<char> buffer(8192);
  DWORD needed = 0;
  if (service && QueryServiceConfig2A(service, SERVICE_CONFIG_DESCRIPTION, reinterpret_cast<BYTE*>(buffer.data()),
                                      static_cast<DWORD>(buffer.size()), &needed)) {
    const char* d = reinterpret_cast<SERVICE_DESCRIPTIONA*>(buffer.data())->lpDescription;
    // A service without a description gives an empty text, which stays distinct from the "(none)"
    // of a failed query.
    text = d ? d : "";
  }
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return text;
}

// The event source of the service under the Application log, as the
// registry holds it.
struct EventSource {
  bool found = false;
  DWORD fileType = 0, typesType = 0, types = 0;
  std::string messageFile;
};

// A missing key returns with `found` false. When the key exists but a value cannot be read, its
// type stays 0, which matches neither type the test expects.
EventSource eventSource(const char* name) {
  EventSource source;
  HKEY key = nullptr;
  std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + name;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return source;
  source.found = true;
  char file[1024] = {};
  // Registry strings may be stored without their terminator. Holding back one byte of the zeroed
  // array means `file` ends in a null character either way.
  DWORD size = sizeof file - 1;
  if (RegQueryValueExA(key, "EventMessageFile", nullptr, &source.fileType, reinterpret_cast<BYTE*>(file), &size) ==
      ERROR_SUCCESS)
    source.messageFile = file;
  // The first query overwrote `size` with the length of the path, so it must be set again to the
  // four bytes of a DWORD.
  size = sizeof source.types;
  RegQueryValueExA(key, "TypesSupported", nullptr, &source.typesType, reinterpret_cast<BYTE*>(&source.types), &size);
  RegCloseKey(key);
  return source;
}

const char* const installed =
    "Successfully installed Ulvane 2000/NT service \"Ulvane Server Manager\".\n"
    "Service will automatically start after reboot, or\n"
    "may be manually started from the Control Panel.\n";

// Takes one copy of the host through install, repeated install, removal and repeated removal. The
// order matters: each step starts from the registration the previous one left. The four spellings
// of the switches also show that "-" and "/" both work, in any mix of case.
TEST(Registration, InstallFromADirectoryWithBlanksThenAgainThenRemoveTwice) {
  HostCopy host("Ulvane install dir");
  ASSERT_TRUE(host.writeStandInSettings());

  // The extra words must not end up in the registered command line, which is compared in full
  // below.
  ProcessResult r = host.run("-install extra arguments");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten(installed), r.out);
  EXPECT_EQ("", r.err);
  Registration reg = registration(hostServiceName);
  ASSERT_TRUE(reg.found);
  EXPECT_EQ("Ulvane Server Manager", reg.displayName);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS), reg.serviceType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), reg.startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_ERROR_IGNORE), reg.errorControl);
  // The quotes matter because the directory name holds blanks: without them Windows could take the
  // part before the first blank for the program.
  EXPECT_EQ("\"" + host.exe + "\"", reg.binaryPath);
  EXPECT_EQ("LocalSystem", reg.account);
  EXPECT_EQ("", reg.dependencies);
  EXPECT_EQ("", reg.group);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(queryService(hostServiceName, &status));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), status.dwCurrentState) << "installing does not start it";
  std::string text = description(hostServiceName);
  EXPECT_NE(std::string::npos, text.find("Ulvane server manager")) << text;
  EXPECT_NE(std::string::npos, text.find("pernhalt.tools.ServerManager")) << text;
  EventSource source = eventSource(hostServiceName);
  ASSERT_TRUE(source.found);
  EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), source.fileType);
  // The registry call returns an expandable string without expanding it, so this compares the text
  // exactly as stored.
  EXPECT_EQ(host.exe, source.messageFile) << "the host's own path, unquoted";
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), source.typesType);
  // 7 is 1 + 2 + 4: the error, warning and information event types.
  EXPECT_EQ(7u, source.types);

  // Done gives 1 and failed 2, so that an installer can tell them apart.
  r = host.run("/INSTALL");
  EXPECT_EQ(2u, r.exitCode) << "installing over the registration fails";
  EXPECT_EQ(asWritten("Failed to install as 2000/NT service: " + systemText(ERROR_SERVICE_EXISTS) + "\n"), r.out);
  EXPECT_EQ("\"" + host.exe + "\"", registration(hostServiceName).binaryPath);
  EXPECT_TRUE(eventSource(hostServiceName).found) << "the failed install leaves the event source as it was";

  r = host.run("-UnInstall");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Successfully uninstalled Ulvane 2000/NT Service \"Ulvane Server Manager\"\n"), r.out);
  EXPECT_FALSE(registration(hostServiceName).found);
  EXPECT_FALSE(eventSource(hostServiceName).found) << "removed with the service";

  r = host.run("/uninstall");
  EXPECT_EQ(2u, r.exitCode) << "removing what is not registered fails";
  EXPECT_EQ(asWritten("Cannot access 2000/NT service \"Ulvane Server Manager\" for deletion: " +
                      systemText(ERROR_SERVICE_DOES_NOT_EXIST) + "\n"),
            r.out);
  // Checked last, so it covers all four runs above.
  EXPECT_TRUE(host.standIn.record().empty()) << "neither run starts the Java process";
}

// Unusable settings end both switches with exit code 0, distinct from 1 for done and 2 for failed.
// Two cases are covered: no settings written before "-install", and settings without a classpath
// before "-uninstall".
TEST(Registration, WithoutUsableSettingsNothingIsRegisteredOrRemoved) {
  HostCopy host("Ulvane install no settings");
  ProcessResult r = host.run("-install");
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_FALSE(registration(hostServiceName).found);

  // The test registers the service itself, as the host has just declined to. Without a service in
  // place, the last check could not show that "-uninstall" left it alone.
  ASSERT_TRUE(createService(hostServiceName, "\"" + host.exe + "\""));
  ASSERT_TRUE(host.writeSettings("javapath: C:\\jdk\n"));
  r = host.run("-uninstall");
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ(asWritten("classpath not specified in initialiation file\n"), r.err);
  EXPECT_TRUE(registration(hostServiceName).found);
}

// An event source left by an earlier installation stays while the removal
// fails: nothing of the registration changes then.
TEST(Registration, AFailedRemovalLeavesTheEventSource) {
  HostCopy host("Ulvane remove fails");
  ASSERT_TRUE(host.writeStandInSettings());
  // Position 0 means that the output begins with this text; a missing text gives npos and fails
  // the test.
  ASSERT_EQ(0u, host.run("-install").out.find("Successfully installed"));
  // Deletes the service without the host, so its event source remains and the host's own removal
  // then fails at opening the service.
  ASSERT_TRUE(deleteService(hostServiceName));
  // Confirms the starting point; otherwise the final check could not tell a source that was kept
  // from one in an unexpected state earlier.
  ASSERT_TRUE(eventSource(hostServiceName).found);
  ProcessResult r = host.run("-uninstall");
  EXPECT_EQ(0u, r.out.find("Cannot access 2000/NT service")) << r.out;
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_TRUE(eventSource(hostServiceName).found);
}

}  // namespace
