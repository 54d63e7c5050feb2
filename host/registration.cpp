#include "registration.h"

#include "account_password.h"
#include "ascii_text.h"
#include "host_context.h"
#include "install_configuration_calls.h"
#include "long_path.h"
#include "path_text.h"
#include "registered_program.h"
#include "registration_plan.h"
#include "service_account_rights.h"
#include "service_configuration.h"
#include "system_error_text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* lastErrorText(DWORD code, char (&text)[256]) { return systemErrorText(code, text, sizeof text); }

// SERVICE_DELAYED_AUTO_START_INFO and SERVICE_SID_INFO, which the headers
// only declare for programs built for Vista: the host uses them only where
// the system knows them.
const DWORD delayedAutoStartLevel = 3;
const DWORD serviceSidLevel = 5;
struct DelayedAutoStartInfo {
  BOOL delayed;
};
struct ServiceSidInfo {
  DWORD sidType;
};
const DWORD sidTypeNone = 0;
const DWORD sidTypeUnrestricted = 1;

// Whether any of the four keys was given: without them "-install" says and
// does what it always has.
bool registrationKeysGiven(const ServiceSettings& s) {
  return s.account[0] || s.start[0] || s.dependencies[0] || s.logDirectory[0];
}

const char* startName(const RegistrationPlan& plan) {
  if (plan.start == ServiceStart::Manual) return "manual";
  return plan.delayedStart ? "automatic (delayed)" : "automatic";
}

// "none" or the names separated by ", ".
void dependencyText(const RegistrationPlan& plan, char* text, size_t size) {
  snprintf(text, size, "%s", plan.dependencyCount ? "" : "none");
  for (const char* name = plan.dependencies; *name; name += strlen(name) + 1) {
    size_t used = strlen(text);
    snprintf(text + used, size - used, "%s%s", name == plan.dependencies ? "" : ", ", name);
  }
}

// The password for an account that has one, from standard input; null
// for every other, which must be given none.
bool obtainPassword(const RegistrationPlan& plan, const char* refusal, char* password, size_t size, bool* has) {
  *has = accountNeedsPassword(plan.kind);
  if (!*has) return true;
  if (readAccountPassword(plan.account, password, size)) return true;
  printf("%sserviceaccount %s needs its password, one line on standard input (the settings file never holds "
         "it).\n", refusal, plan.account);
  return false;
}

// The delayed start and the SID type, which only Vista and later have. On
// a new registration only what the plan asks is set; on an update the
// settings of an earlier one are taken back too (silently, as the system
// may not know them).
bool setStartAndSid(SC_HANDLE service, const RegistrationPlan& plan, bool updating) {
  char text[256];
  if (plan.windowsVersion < 600) return true;
  DelayedAutoStartInfo delayed = {plan.delayedStart};
  if (plan.delayedStart || (updating && plan.startType == SERVICE_AUTO_START)) {
    if (!changeServiceConfig2(service, delayedAutoStartLevel, &delayed) && plan.delayedStart) {
      printf("Could not make the start delayed (servicestart): %s\n", lastErrorText(GetLastError(), text));
      return false;
    }
  }
  ServiceSidInfo sid = {plan.unrestrictedSid ? sidTypeUnrestricted : sidTypeNone};
  if (plan.unrestrictedSid || updating) {
    if (!changeServiceConfig2(service, serviceSidLevel, &sid) && plan.unrestrictedSid) {
      printf("Could not give the service its own SID (the SID type unrestricted), which its log directory is "
             "granted to: %s\n", lastErrorText(GetLastError(), text));
      return false;
    }
  }
  return true;
}

// After the registration: the lines of a delayed start that this Windows
// lacks, then the account's right and the log directory.
bool grantWhatTheAccountNeeds(const RegistrationPlan& plan) {
  if (plan.delayedStartUnavailable)
    printf("A delayed start needs Windows Vista or later: the service starts automatically.\n");
  bool logon = grantServiceLogonRight(plan);
  bool directory = prepareLogDirectory(plan);
  return logon && directory;
}

enum class Owner { ThisHost, Another, Gone };

const char* fileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (isPathSeparator(*p)) name = p + 1;
  return name;
}

// Whose registration `service` is, with its program in `program`: this
// host's (the two paths compared in their long forms), another program's,
// or one whose program is no longer there (an installation moved away).
// Another, with `program` saying why, when it cannot be read.
Owner registrationOwner(SC_HANDLE service, char* program, size_t size) {
  union {
    QUERY_SERVICE_CONFIGA config;
    char bytes[8192];
  } buffer;
  DWORD needed = 0;
  program[0] = '\0';
  if (!QueryServiceConfigA(service, &buffer.config, sizeof buffer, &needed)) {
    char text[256];
    snprintf(program, size, "(unreadable: %s)", lastErrorText(GetLastError(), text));
    return Owner::Another;
  }
  const char* binaryPath = buffer.config.lpBinaryPathName ? buffer.config.lpBinaryPathName : "";
  char registered[longPathSize];
  if (!registeredProgramPath(binaryPath, registered, sizeof registered)) {
    snprintf(program, size, "%s", binaryPath);
    return Owner::Another;
  }
  snprintf(program, size, "%s", registered);
  char longRegistered[longPathSize], longOwn[longPathSize];
  if (longPathForm(registered, longRegistered, sizeof longRegistered) &&
      longPathForm(hostContext.executablePath, longOwn, sizeof longOwn) &&
      relatePaths(longRegistered, longOwn) == PathRelation::Same)
    return Owner::ThisHost;
  // Moved away: a program of this host's name (so no other program's, nor
  // one with arguments after it) that is no longer there.
  if (!equalsIgnoringAsciiCase(fileNameOf(registered), fileNameOf(hostContext.executablePath)))
    return Owner::Another;
  if (GetFileAttributesA(registered) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Owner::Gone;
  }
  return Owner::Another;
}

void quotedHostPath(char (&binaryPath)[MAX_PATH + 2]) {
  snprintf(binaryPath, sizeof binaryPath, "\"%s\"", hostContext.executablePath);
}

}  // namespace

bool installService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Unable to access service manager: %s\n", lastErrorText(GetLastError(), text));
    return false;
  }
  const ServiceSettings& settings = hostContext.serviceSettings;
  const char* refusal = "Cannot install as 2000/NT service: ";
  RegistrationPlan plan;
  char password[256];
  bool hasPassword = false;
  if (!planRegistration(settings, manager, hostContext.serviceName(), hostContext.executablePath, refusal, &plan) ||
      !obtainPassword(plan, refusal, password, sizeof password, &hasPassword)) {
    CloseServiceHandle(manager);
    return false;
  }
  char binaryPath[MAX_PATH + 2];
  quotedHostPath(binaryPath);

  // LocalSystem as it has always been registered: no account at all.
  const char* account = plan.kind == AccountKind::LocalSystem ? nullptr : plan.account;
  SC_HANDLE service = createService(manager, hostContext.serviceName(), hostContext.displayName(), plan.startType,
                                    binaryPath, plan.dependencyCount ? plan.dependencies : nullptr, account,
                                    hasPassword ? password : nullptr);
  DWORD error = GetLastError();
  clearSecret(password, sizeof password);
  if (!service) {
    CloseServiceHandle(manager);
    printf("Failed to install as 2000/NT service: %s\n", lastErrorText(error, text));
    return false;
  }
  configureService(service, hostContext.serviceName(), hostContext.executablePath, plan.windowsVersion / 100);
  bool done = setStartAndSid(service, plan, false);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  printf("Successfully installed Ulvane 2000/NT service \"%s\".\n", hostContext.displayName());
  printf("Service will automatically start after reboot, or\n");
  printf("may be manually started from the Control Panel.\n");
  if (registrationKeysGiven(settings)) {
    char dependencies[1200];
    dependencyText(plan, dependencies, sizeof dependencies);
    printf("It runs as %s, starts %s, depends on %s.\n", plan.account, startName(plan), dependencies);
  }
  return grantWhatTheAccountNeeds(plan) && done;
}

bool updateService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Unable to access service manager: %s\n", lastErrorText(GetLastError(), text));
    return false;
  }
  SC_HANDLE service = OpenServiceA(manager, hostContext.serviceName(),
                                   SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Cannot access 2000/NT service \"%s\" for update: %s\n", hostContext.displayName(),
           lastErrorText(error, text));
    return false;
  }
  char refusal[160];
  snprintf(refusal, sizeof refusal, "Cannot update 2000/NT service \"%s\": ", hostContext.displayName());
  char registered[longPathSize + 300];
  RegistrationPlan plan;
  char password[256];
  bool hasPassword = false;
  // A registration whose program is gone is this host's after a move of
  // the installation; one whose program is there belongs to that program.
  Owner owner = registrationOwner(service, registered, sizeof registered);
  bool own = owner != Owner::Another;
  if (!own)
    printf("%sit is registered for another program, %s. Nothing was changed.\n", refusal, registered);
  if (!own ||
      !planRegistration(hostContext.serviceSettings, manager, hostContext.serviceName(), hostContext.executablePath,
                        refusal, &plan) ||
      !obtainPassword(plan, refusal, password, sizeof password, &hasPassword)) {
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return false;
  }
  char binaryPath[MAX_PATH + 2];
  quotedHostPath(binaryPath);
  // An empty list takes away the dependencies an earlier registration had.
  bool changed = changeServiceConfig(service, plan.startType, binaryPath, plan.dependencies, plan.account,
                                     hasPassword ? password : nullptr, hostContext.displayName());
  DWORD error = GetLastError();
  clearSecret(password, sizeof password);
  if (!changed) {
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    printf("Failed to update 2000/NT service \"%s\": %s\n", hostContext.displayName(), lastErrorText(error, text));
    return false;
  }
  configureService(service, hostContext.serviceName(), hostContext.executablePath, plan.windowsVersion / 100);
  bool done = setStartAndSid(service, plan, true);
  SERVICE_STATUS status = {};
  bool running = QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED;
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  char dependencies[1200];
  dependencyText(plan, dependencies, sizeof dependencies);
  printf("Updated Ulvane 2000/NT service \"%s\": %s, running as %s, starting %s, depending on %s.\n",
         hostContext.displayName(), binaryPath, plan.account, startName(plan), dependencies);
  if (owner == Owner::Gone) printf("Its program was %s, which is no longer there.\n", registered);
  if (running) printf("The service runs: this takes effect at its next start.\n");
  return grantWhatTheAccountNeeds(plan) && done;
}

bool removeService() {
  char text[256];
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    printf("Cannot access 2000/NT service manager: %s\n", lastErrorText(GetLastError(), text));
    return false;
  }
  SC_HANDLE service = OpenServiceA(manager, hostContext.serviceName(), DELETE | SERVICE_QUERY_CONFIG);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    printf("Cannot access 2000/NT service \"%s\" for deletion: %s\n", hostContext.displayName(),
           lastErrorText(error, text));
    return false;
  }
  // Another installation's service of the same name, and its event source, stay.
  char registered[longPathSize + 300];
  if (registrationOwner(service, registered, sizeof registered) != Owner::ThisHost) {
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    printf("Cannot uninstall 2000/NT service \"%s\": it is registered for another program, %s. Nothing was "
           "removed.\n", hostContext.displayName(), registered);
    return false;
  }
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
