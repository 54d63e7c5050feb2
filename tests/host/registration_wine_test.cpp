// "-install" and "-uninstall" of the real program, against this prefix's
// Service Control Manager.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

struct Registration {
  bool found = false;
  DWORD serviceType = 0, startType = 0, errorControl = 0;
  std::string binaryPath, displayName, account, dependencies, group;
};

Registration registration(const char* name) {
  Registration r;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
  if (service) {
    std::vector<char> buffer(8192);
    DWORD needed = 0;
    QUERY_SERVICE_CONFIGA* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &needed)) {
      r.found = true;
      r.serviceType = config->dwServiceType;
      r.startType = config->dwStartType;
      r.errorControl = config->dwErrorControl;
      r.binaryPath = config->lpBinaryPathName ? config->lpBinaryPathName : "";
      r.displayName = config->lpDisplayName ? config->lpDisplayName : "";
      r.account = config->lpServiceStartName ? config->lpServiceStartName : "";
      r.dependencies = config->lpDependencies ? config->lpDependencies : "";
      r.group = config->lpLoadOrderGroup ? config->lpLoadOrderGroup : "";
    }
    CloseServiceHandle(service);
  }
  if (manager) CloseServiceHandle(manager);
  return r;
}

const char* const installed =
    "Successfully installed Ulvane 2000/NT service \"Ulvane Server Manager\".\n"
    "Service will automatically start after reboot, or\n"
    "may be manually started from the Control Panel.\n";

TEST(Registration, InstallFromADirectoryWithBlanksThenAgainThenRemoveTwice) {
  HostCopy host("Ulvane install dir");
  ASSERT_TRUE(host.writeStandInSettings());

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
  EXPECT_EQ("\"" + host.exe + "\"", reg.binaryPath);
  EXPECT_EQ("LocalSystem", reg.account);
  EXPECT_EQ("", reg.dependencies);
  EXPECT_EQ("", reg.group);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(queryService(hostServiceName, &status));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), status.dwCurrentState) << "installing does not start it";

  r = host.run("/INSTALL");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Failed to install as 2000/NT service: " + systemText(ERROR_SERVICE_EXISTS) + "\n"), r.out);
  EXPECT_EQ("\"" + host.exe + "\"", registration(hostServiceName).binaryPath);

  r = host.run("-UnInstall");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Successfully uninstalled Ulvane 2000/NT Service \"Ulvane Server Manager\"\n"), r.out);
  EXPECT_FALSE(registration(hostServiceName).found);

  r = host.run("/uninstall");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ(asWritten("Cannot access 2000/NT service \"Ulvane Server Manager\" for deletion: " +
                      systemText(ERROR_SERVICE_DOES_NOT_EXIST) + "\n"),
            r.out);
  EXPECT_TRUE(host.standIn.record().empty()) << "neither run starts the Java process";
}

TEST(Registration, WithoutUsableSettingsNothingIsRegisteredOrRemoved) {
  HostCopy host("Ulvane install no settings");
  ProcessResult r = host.run("-install");
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_FALSE(registration(hostServiceName).found);

  ASSERT_TRUE(createService(hostServiceName, "\"" + host.exe + "\""));
  ASSERT_TRUE(host.writeSettings("javapath: C:\\jdk\n"));
  r = host.run("-uninstall");
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ(asWritten("classpath not specified in initialiation file\n"), r.err);
  EXPECT_TRUE(registration(hostServiceName).found);
}

}  // namespace
