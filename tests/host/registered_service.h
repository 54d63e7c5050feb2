// What the Service Control Manager holds of a service's registration, read
// back with QueryServiceConfigA for the registration tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host_test {

struct Registration {
  bool found = false;
  DWORD serviceType = 0, startType = 0, errorControl = 0;
  std::string binaryPath, displayName, account, dependencies, group;
};

inline Registration registration(const char* name) {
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

}  // namespace host_test
