#include "service_configuration.h"

#include "install_configuration_calls.h"
#include "product_service.h"

#include <cstring>

namespace {

// SERVICE_FAILURE_ACTIONS_FLAG and SERVICE_PRESHUTDOWN_INFO, which the
// headers only declare for programs built for Vista: the host is built for
// Windows 2000 and uses them only where the system knows them.
struct FailureActionsFlag {
  BOOL onNonCrashFailures;
};
struct PreshutdownInfo {
  DWORD timeoutMs;
};

void setDescription(SC_HANDLE service) {
  SERVICE_DESCRIPTIONA info = {const_cast<char*>(service_configuration::description)};
  changeServiceConfig2(service, SERVICE_CONFIG_DESCRIPTION, &info);
}

void setRecoveryActions(SC_HANDLE service) {
  SC_ACTION actions[] = {{SC_ACTION_RESTART, service_configuration::restartDelayMs},
                         {SC_ACTION_RESTART, service_configuration::restartDelayMs},
                         {SC_ACTION_NONE, 0}};
  SERVICE_FAILURE_ACTIONSA info = {service_configuration::failureCountResetSeconds, nullptr, nullptr,
                                   sizeof actions / sizeof actions[0], actions};
  changeServiceConfig2(service, SERVICE_CONFIG_FAILURE_ACTIONS, &info);
}

// Before Vista the actions follow only a process that dies; from Vista on a
// STOPPED report with a non-zero exit code counts as a failure too.
void setVistaSettings(SC_HANDLE service) {
  FailureActionsFlag flag = {TRUE};
  changeServiceConfig2(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag);
  PreshutdownInfo preshutdown = {service_configuration::preshutdownTimeoutMs};
  changeServiceConfig2(service, SERVICE_CONFIG_PRESHUTDOWN_INFO, &preshutdown);
}

// Below HKEY_LOCAL_MACHINE, where the uninstaller looks for it too.
bool eventSourceKey(const char* serviceName, char (&key)[256]) { return eventSourceKeyPath(serviceName, key, sizeof key); }

void addEventSource(const char* serviceName, const char* hostPath) {
  char keyPath[256];
  if (!eventSourceKey(serviceName, keyPath)) return;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(hostPath),
                 static_cast<DWORD>(strlen(hostPath) + 1));
  DWORD types = service_configuration::eventTypesSupported;
  RegSetValueExA(key, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types), sizeof types);
  RegCloseKey(key);
}

}  // namespace

void configureService(SC_HANDLE service, const char* serviceName, const char* hostPath, uint32_t majorVersion) {
  setDescription(service);
  setRecoveryActions(service);
  if (systemKnowsPreshutdown(majorVersion)) setVistaSettings(service);
  addEventSource(serviceName, hostPath);
}

void removeServiceConfiguration(const char* serviceName) {
  char keyPath[256];
  if (eventSourceKey(serviceName, keyPath)) RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath);
}
