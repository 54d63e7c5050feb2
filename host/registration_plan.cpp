#include "registration_plan.h"

#include "install_configuration_calls.h"
#include "long_path.h"
#include "path_text.h"
#include "service_sid.h"
#include "system_error_text.h"
#include "windows_version.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool refuse(const char* refusal, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool refuse(const char* refusal, const char* format, ...) {
  char reason[1200];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  printf("%s%s\n", refusal, reason);
  return false;
}

const char* errorText(DWORD code, char (&text)[256]) { return systemErrorText(code, text, sizeof text); }

// S-1-5-<sub...> into `sid`.
void ntAuthoritySid(BYTE* sid, const uint32_t* subAuthorities, BYTE count) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  InitializeSid(sid, &nt, count);
  for (BYTE i = 0; i < count; ++i) *GetSidSubAuthority(sid, i) = subAuthorities[i];
}

bool serviceSid(const char* serviceName, BYTE* sid) {
  uint32_t words[serviceSidHashWords];
  if (!serviceSidSubAuthorities(serviceName, words)) return false;
  uint32_t all[1 + serviceSidHashWords] = {serviceSidFirstSubAuthority};
  memcpy(all + 1, words, sizeof words);
  ntAuthoritySid(sid, all, 1 + serviceSidHashWords);
  return true;
}

// The account's SID: the built-in ones as Windows fixes them, the service's
// own derived from its name, any other looked up ("." is this machine).
bool accountSid(const RegistrationPlan& plan, const char* serviceName, BYTE* sid, DWORD* error) {
  *error = ERROR_SUCCESS;
  if (plan.kind == AccountKind::LocalService || plan.kind == AccountKind::NetworkService) {
    uint32_t rid = plan.kind == AccountKind::LocalService ? SECURITY_LOCAL_SERVICE_RID : SECURITY_NETWORK_SERVICE_RID;
    ntAuthoritySid(sid, &rid, 1);
    return true;
  }
  if (plan.kind == AccountKind::Virtual) return serviceSid(serviceName, sid);
  const char* name = plan.account;
  if (name[0] == '.' && name[1] == '\\') name += 2;
  if (lookupAccountName(name, sid, sidRoom)) return true;
  *error = GetLastError();
  return false;
}

// The log directory may be neither the installation directory nor above it
// nor inside it: compared as written in full and in long form.
PathRelation logDirectoryRelation(const char* logDirectory, const char* installDirectory) {
  PathRelation plain = relatePaths(logDirectory, installDirectory);
  if (plain != PathRelation::Apart) return plain;
  char longLog[longPathSize], longInstall[longPathSize];
  if (!longPathForm(logDirectory, longLog, sizeof longLog) ||
      !longPathForm(installDirectory, longInstall, sizeof longInstall))
    return PathRelation::Apart;
  return relatePaths(longLog, longInstall);
}

bool planLogDirectory(const ServiceSettings& settings, const char* hostPath, const char* refusal,
                      RegistrationPlan* plan) {
  const char* given = settings.logDirectory;
  plan->logDirectory[0] = '\0';
  if (!*given) {
    if (plan->kind == AccountKind::LocalSystem) return true;
    return refuse(refusal,
                  "serviceaccount %s needs servicelogdir: a directory outside the installation directory where the "
                  "service may write its log, since an account that may write where the host lies may replace "
                  "the programs that administrators and the Service Control Manager run.",
                  plan->account);
  }
  DWORD n = isFullPath(given) ? GetFullPathNameA(given, sizeof plan->logDirectory, plan->logDirectory, nullptr) : 0;
  if (n == 0 || n >= sizeof plan->logDirectory) {
    plan->logDirectory[0] = '\0';
    return refuse(refusal, "servicelogdir %s is not a full path (such as D:\\UlvaneLogs).", given);
  }
  // Without its trailing separator, so that it names the directory itself.
  size_t length = strlen(plan->logDirectory);
  while (length > 3 && isPathSeparator(plan->logDirectory[length - 1])) plan->logDirectory[--length] = '\0';
  if (plan->kind == AccountKind::LocalSystem) return true;
  char installDirectory[MAX_PATH];
  if (!directoryOfPath(hostPath, false, installDirectory, sizeof installDirectory)) return true;
  switch (logDirectoryRelation(plan->logDirectory, installDirectory)) {
    case PathRelation::Apart:
      return true;
    case PathRelation::Same:
      return refuse(refusal, "servicelogdir %s is the installation directory; with serviceaccount %s it must lie "
                    "outside it, since the account may write there.", given, plan->account);
    case PathRelation::FirstInsideSecond:
      return refuse(refusal, "servicelogdir %s lies inside the installation directory %s; with serviceaccount %s it "
                    "must lie outside it, since the account may write there.", given, installDirectory, plan->account);
    case PathRelation::SecondInsideFirst:
      return refuse(refusal, "servicelogdir %s holds the installation directory %s; with serviceaccount %s it must "
                    "lie outside it, since the account may write there.", given, installDirectory, plan->account);
  }
  return true;
}

bool planDependencies(const ServiceSettings& settings, SC_HANDLE manager, const char* refusal,
                      RegistrationPlan* plan) {
  if (!buildDependencyList(settings.dependencies, plan->dependencies, sizeof plan->dependencies,
                           &plan->dependencyCount))
    return refuse(refusal, "servicedependson is too long.");
  char text[256];
  for (const char* name = plan->dependencies; *name; name += strlen(name) + 1) {
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS);
    if (!service) {
      DWORD error = GetLastError();
      return refuse(refusal, "servicedependson names %s, which is not a registered service: %s", name,
                    errorText(error, text));
    }
    CloseServiceHandle(service);
  }
  return true;
}

bool planStart(const ServiceSettings& settings, const char* refusal, RegistrationPlan* plan) {
  plan->start = parseServiceStart(settings.start);
  plan->startType = plan->start == ServiceStart::Manual ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
  plan->delayedStart = plan->start == ServiceStart::Delayed && plan->windowsVersion >= 600;
  plan->delayedStartUnavailable = plan->start == ServiceStart::Delayed && plan->windowsVersion < 600;
  if (plan->start == ServiceStart::Invalid)
    return refuse(refusal, "servicestart %s is none of auto, delayed and manual.", settings.start);
  return true;
}

bool planAccount(const ServiceSettings& settings, const char* serviceName, const char* refusal,
                 RegistrationPlan* plan) {
  plan->kind = classifyAccount(settings.account, serviceName);
  if (plan->kind == AccountKind::Invalid)
    return refuse(refusal,
                  "serviceaccount %s is not an account this service can run as (LocalSystem, LocalService, "
                  "NetworkService, NT SERVICE\\%s, DOMAIN\\name$, DOMAIN\\user, .\\user or user@domain).",
                  settings.account, serviceName);
  if (!registeredAccountName(plan->kind, settings.account, plan->account, sizeof plan->account))
    return refuse(refusal, "serviceaccount %s is too long.", settings.account);
  unsigned oldest = accountOldestWindows(plan->kind);
  if (plan->windowsVersion < oldest)
    return refuse(refusal, "serviceaccount %s needs %s or later; this Windows has no such account.", plan->account,
                  accountOldestWindowsName(plan->kind));
  plan->unrestrictedSid = plan->kind != AccountKind::LocalSystem && plan->windowsVersion >= 600;
  plan->needsLogonRight = accountNeedsLogonRight(plan->kind);
  plan->grantsLogDirectory = plan->kind != AccountKind::LocalSystem;
  if (plan->kind == AccountKind::LocalSystem) return true;
  DWORD error;
  char text[256];
  if (!accountSid(*plan, serviceName, plan->accountSid, &error))
    return refuse(refusal, "serviceaccount %s: %s", plan->account, errorText(error, text));
  if (plan->windowsVersion >= 600) {
    serviceSid(serviceName, plan->granteeSid);
    snprintf(plan->grantee, sizeof plan->grantee, "NT SERVICE\\%s", serviceName);
  } else {
    memcpy(plan->granteeSid, plan->accountSid, sidRoom);
    snprintf(plan->grantee, sizeof plan->grantee, "%s", plan->account);
  }
  return true;
}

}  // namespace

bool planRegistration(const ServiceSettings& settings, SC_HANDLE manager, const char* serviceName,
                      const char* hostPath, const char* refusal, RegistrationPlan* plan) {
  memset(plan, 0, sizeof *plan);
  plan->windowsVersion = windowsVersionNumber();
  return planStart(settings, refusal, plan) && planAccount(settings, serviceName, refusal, plan) &&
         planLogDirectory(settings, hostPath, refusal, plan) && planDependencies(settings, manager, refusal, plan);
}
