/*
 * Passes the registration's requests to Windows, filling in the arguments that the host keeps
 * fixed. The service and account-name calls give a BOOL, with the reason left in GetLastError; the
 * rights and DACL calls give the error code itself, so callers must test the two groups
 * differently. No handle is kept between calls: each rights call opens and closes its own policy.
 */
#include "install_configuration_calls.h"

#include <aclapi.h>
#include <ntsecapi.h>

#include <cwchar>

BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info) {
  return ChangeServiceConfig2A(service, level, info);
}

SC_HANDLE createService(SC_HANDLE manager, const char* name, const char* displayName, DWORD startType,
                        const char* binaryPath, const char* dependencies, const char* account, const char* password) {
  return CreateServiceA(manager, name, displayName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, startType,
                        SERVICE_ERROR_IGNORE, binaryPath, nullptr, nullptr, dependencies, account, password);
}

BOOL changeServiceConfig(SC_HANDLE service, DWORD startType, const char* binaryPath, const char* dependencies,
                         const char* account, const char* password, const char* displayName) {
  // Unlike at creation, a null text here means "leave as it is": a null account keeps the present
  // one, and dependencies are cleared only by an empty string.
  return ChangeServiceConfigA(service, SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_IGNORE, binaryPath,
                              nullptr, nullptr, dependencies, account, password, displayName);
}

// The domain and the kind of account are outputs the call requires, and are dropped. sidSize is a
// copy, so the size needed for a larger SID does not reach the caller.
BOOL lookupAccountName(const char* name, void* sid, DWORD sidSize) {
  char domain[256];
  DWORD domainSize = sizeof domain;
  SID_NAME_USE use;
  return LookupAccountNameA(nullptr, name, sid, &sidSize, domain, &domainSize, &use);
}

namespace {

LSA_HANDLE openPolicy(ACCESS_MASK access, DWORD* error) {
  LSA_OBJECT_ATTRIBUTES attributes = {};
  LSA_HANDLE policy = nullptr;
  NTSTATUS status = LsaOpenPolicy(nullptr, &attributes, access, &policy);
  *error = LsaNtStatusToWinError(status);
  return *error == ERROR_SUCCESS ? policy : nullptr;
}

LSA_UNICODE_STRING unicodeString(const wchar_t* text) {
  LSA_UNICODE_STRING s;
  s.Buffer = const_cast<wchar_t*>(text);
  // Lengths are in bytes without the terminator: "SeServiceLogonRight" has 19 characters and gives
  // 38. The text is not copied and must outlive the result.
  s.Length = static_cast<USHORT>(wcslen(text) * sizeof(wchar_t));
  s.MaximumLength = s.Length;
  return s;
}

}  // namespace

DWORD accountHasRight(void* sid, const wchar_t* right, bool* has) {
  *has = false;
  DWORD error;
  LSA_HANDLE policy = openPolicy(POLICY_LOOKUP_NAMES, &error);
  if (!policy) return error;
  LSA_UNICODE_STRING* rights = nullptr;
  ULONG count = 0;
  error = LsaNtStatusToWinError(LsaEnumerateAccountRights(policy, sid, &rights, &count));
  // An account that holds no right at all is not found among the policy's.
  if (error == ERROR_FILE_NOT_FOUND) error = ERROR_SUCCESS;
  // LSA strings need not end in a zero, so lengths are compared first and then exactly that many
  // characters.
  for (ULONG i = 0; rights && i < count; ++i)
    if (rights[i].Length == wcslen(right) * sizeof(wchar_t) &&
        wmemcmp(rights[i].Buffer, right, rights[i].Length / sizeof(wchar_t)) == 0)
      *has = true;
  if (rights) LsaFreeMemory(rights);
  LsaClose(policy);
  return error;
}

DWORD addAccountRight(void* sid, const wchar_t* right) {
  DWORD error;
  // POLICY_CREATE_ACCOUNT is needed because granting a right creates the account's policy entry
  // when it has none.
  LSA_HANDLE policy = openPolicy(POLICY_LOOKUP_NAMES | POLICY_CREATE_ACCOUNT, &error);
  if (!policy) return error;
  LSA_UNICODE_STRING name = unicodeString(right);
  error = LsaNtStatusToWinError(LsaAddAccountRights(policy, sid, &name, 1));
  LsaClose(policy);
  return error;
}

DWORD setDirectoryDacl(const char* path, ACL* dacl) {
  // Only the DACL is named as changed, so the null owner, group and SACL are ignored.
  return SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               dacl, nullptr);
}
