#include "registration.h"

#include "host_context.h"
#include "service_configuration.h"
#include "system_error_text.h"
#include "windows_version.h"

#include <cstdio>

namespace {

const char* lastErrorText(DWORD code, char (&text)[256]) { return systemErrorText(code, text, sizeof text); }

}  // namespace

void installService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Unable to access service manager: %s\n", lastErrorText(GetLastError(), text));
    return;
  }
  char binaryPath[MAX_PATH + 2];
  snprintf(binaryPath, sizeof binaryPath, "\"%s\"", hostContext.executablePath);

  SC_HANDLE service = CreateServiceA(manager, hostContext.serviceName(), hostContext.displayName(),
                                     SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_IGNORE, binaryPath, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Failed to install as 2000/NT service: %s\n", lastErrorText(error, text));
    return;
  }
  configureService(service, hostContext.serviceName(), hostContext.executablePath, windowsMajorVersion());
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  printf("Successfully installed Ulvane 2000/NT service \"%s\".\n", hostContext.displayName());
  printf("Service will automatically start after reboot, or\n");
  printf("may be manually started from the Control Panel.\n");
}

void removeService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Cannot access 2000/NT service manager: %s\n", lastErrorText(GetLastError(), text));
    return;
  }
  SC_HANDLE service = OpenServiceA(manager, hostContext.serviceName(), DELETE);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Cannot access 2000/NT service \"%s\" for deletion: %s\n", hostContext.displayName(),
           lastErrorText(error, text));
    return;
  }
  bool deleted = DeleteService(service);
  if (!deleted)
    printf("Failed to delete 2000/NT service \"%s\": %s\n", hostContext.displayName(),
           lastErrorText(GetLastError(), text));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (!deleted) return;
  removeServiceConfiguration(hostContext.serviceName());
  printf("Successfully uninstalled Ulvane 2000/NT Service \"%s\"\n", hostContext.displayName());
}
