// What the settings file says of the service's registration: the account it
// runs as ("serviceaccount"), how it starts ("servicestart"), the services it
// waits for ("servicedependson") and the directory of its log
// ("servicelogdir"). Read with the other settings (settings.h), used by
// "-install" and "-update" and, for the log's directory, by every service
// run. An absent key keeps the registration "-install" has always made. No
// system call: tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

struct ServiceSettings {
  char account[256];
  char start[32];
  char dependencies[1024];
  char logDirectory[260];
};

// The key's name in lower case when it is one of the four (compared without
// ASCII case), else null.
const char* serviceSettingsKeyName(const char* key);

// Stores `value` as the setting `name` (a name serviceSettingsKeyName gave);
// false, changing nothing, when it does not fit its field.
bool applyServiceSetting(const char* name, const char* value, ServiceSettings* settings);

enum class ServiceStart { Automatic, Delayed, Manual, Invalid };

// "auto" (also when empty), "delayed" or "manual", without ASCII case.
ServiceStart parseServiceStart(const char* text);

enum class AccountKind { LocalSystem, LocalService, NetworkService, Virtual, GroupManaged, User, Invalid };

// What an account name is: LocalSystem when empty or "LocalSystem" (also
// ".\LocalSystem", "NT AUTHORITY\SYSTEM"); "LocalService", "NetworkService"
// or their "NT AUTHORITY\" names; "NT SERVICE\<serviceName>", the service's
// virtual account (Invalid for another service's); a name ending in "$", a
// group managed account; any other name, a user account. Invalid also for a
// name with a blank at either end, a quote or a control character.
AccountKind classifyAccount(const char* name, const char* serviceName);

// The name the registration is given: the full "NT AUTHORITY\" names, which
// every language of Windows takes; "LocalSystem"; ".\name" for a user or
// group managed name without a domain; otherwise the name as written. False
// when it does not fit `size` bytes.
bool registeredAccountName(AccountKind kind, const char* name, char* buffer, size_t size);

// Only a user account has a password; the others are given none (a null
// pointer, which a group managed account needs).
bool accountNeedsPassword(AccountKind kind);
// Whether the account's SID needs "Log on as a service" granted.
bool accountNeedsLogonRight(AccountKind kind);

// The oldest Windows that has the account, as major * 100 + minor (500 for
// Windows 2000), and its name for a refusal.
unsigned accountOldestWindows(AccountKind kind);
const char* accountOldestWindowsName(AccountKind kind);

// The names of "servicedependson", separated by ';' (blanks around each and
// empty names dropped), as the double-zero-terminated list the Service
// Control Manager takes ("" gives just the final zero: no dependencies).
// False when the list does not fit `size` bytes; *count gives the names.
bool buildDependencyList(const char* text, char* list, size_t size, size_t* count);

// A path that names its drive or share ("D:\\logs", "\\\\server\\share\\logs"),
// so that it means the same to the service as to the administrator.
bool isFullPath(const char* path);

// How two full paths (as GetFullPathNameA gives them) lie to each other:
// ASCII letters compared without case, '\' and '/' alike, a run of
// separators as one, a trailing separator ignored, whole components only.
enum class PathRelation { Apart, Same, FirstInsideSecond, SecondInsideFirst };
PathRelation relatePaths(const char* first, const char* second);
