// What the settings file asks of the service's registration, checked against
// the running Windows and its Service Control Manager before anything is
// registered or changed: the account and its SID, the start type, the
// dependencies and the log directory.
#pragma once

#include "service_settings.h"

#include <windows.h>

#include <cstdint>

// Room for any SID: SECURITY_MAX_SID_SIZE.
const size_t sidRoom = 68;

struct RegistrationPlan {
  AccountKind kind;
  // The name registered ("LocalSystem" for LocalSystem).
  char account[256];
  ServiceStart start;
  DWORD startType;
  // What the start type leaves to the version of Windows: the flag of a
  // delayed start from Vista on, a line saying it is not there before.
  bool delayedStart;
  bool delayedStartUnavailable;
  // Double-zero-terminated.
  char dependencies[1026];
  size_t dependencyCount;
  // Its full path, or empty for the log beside the executable.
  char logDirectory[MAX_PATH];
  // The SID granted the log directory: the service's own from Vista on
  // (`grantee` "NT SERVICE\<name>"), else the account's. None for LocalSystem.
  bool grantsLogDirectory;
  BYTE granteeSid[sidRoom];
  char grantee[300];
  // The account's SID for its "Log on as a service" right.
  bool needsLogonRight;
  BYTE accountSid[sidRoom];
  // The SID type "unrestricted" (from Vista on, every account but LocalSystem).
  bool unrestrictedSid;
  // major * 100 + minor.
  uint32_t windowsVersion;
};

// Fills `plan` from `settings` for the service `serviceName` of the host at
// `hostPath`; false after printing, on standard output, `refusal` followed by
// the reason (a setting, named, with what is wrong with it).
bool planRegistration(const ServiceSettings& settings, SC_HANDLE manager, const char* serviceName,
                      const char* hostPath, const char* refusal, RegistrationPlan* plan);
