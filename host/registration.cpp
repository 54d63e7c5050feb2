/*
 * Registers and deletes the host's service through the service control manager, printing the
 * outcome. Both functions open the manager, then the service, and close what they opened on
 * success and failure alike. The further configuration is applied once the service exists and
 * removed only after its deletion succeeded, so a failed uninstall leaves it in place.
 */
#include "registration.h"

#include "host_context.h"
#include "service_configuration.h"
#include "system_error_text.h"
#include "windows_version.h"

#include <cstdio>

namespace {

const char* lastErrorText(DWORD code, char (&text)[256]) { return systemErrorText(code, text, sizeof text); }

}  // namespace

bool installService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Unable to access service manager: %s\n", lastErrorText(GetLastError(), text));
    return false;
  }
  // MAX_PATH counts the terminating null, so the two extra bytes are for the quotes. Unquoted, a
  // path under C:\Program Files could first be tried as C:\Program.exe.
  char binaryPath[MAX_PATH + 2];
  snprintf(binaryPath, sizeof binaryPath, "\"%s\"", hostContext.executablePath);

  // The nulls mean no load order group or tag, no dependencies, and the LocalSystem account
  // without a password.
  SC_HANDLE service = CreateServiceA(manager, hostContext.serviceName(), hostContext.displayName(),
                                     SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_IGNORE, binaryPath, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!service) {
    // Read before CloseServiceHandle, which may change the last error.
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Failed to install as 2000/NT service: %s\n", lastErrorText(error, text));
    return false;
  }
  configureService(service, hostContext.serviceName(), hostContext.executablePath, windowsMajorVersion());
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  printf("Successfully installed Ulvane 2000/NT service \"%s\".\n", hostContext.displayName());
  printf("Service will automatically start after reboot, or\n");
  printf("may be manually started from the Control Panel.\n");
  return true;
}

bool removeService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Cannot access 2000/NT service manager: %s\n", lastErrorText(GetLastError(), text));
    return false;
  }
  SC_HANDLE service = OpenServiceA(manager, hostContext.serviceName(), DELETE);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Cannot access 2000/NT service \"%s\" for deletion: %s\n", hostContext.displayName(),
           lastErrorText(error, text));
    return false;
  }
  // DeleteService only marks the service for deletion: a running one is not stopped, and its entry
  // goes once it has stopped and every open handle to it is closed.
  bool deleted = DeleteService(service);
  if (!deleted)
    printf("Failed to delete 2000/NT service \"%s\": %s\n", hostContext.displayName(),
           lastErrorText(GetLastError(), text));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (!deleted) return false;
  removeServiceConfiguration(hostContext.serviceName());
  printf("Successfully uninstalled Ulvane 2000/NT Service \"%s\"\n", hostContext.displayName());
  return true;
}
