#include "service_account_rights.h"

#include "install_configuration_calls.h"
#include "path_text.h"
#include "system_error_text.h"

#include <aclapi.h>

#include <cstdio>
#include <cstring>

namespace {

const wchar_t serviceLogonRight[] = L"SeServiceLogonRight";

const char* errorText(DWORD code, char (&text)[256]) { return systemErrorText(code, text, sizeof text); }

// Creates `path` and every missing directory above it.
bool createDirectories(const char* path, DWORD* error) {
  *error = ERROR_SUCCESS;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    *error = ERROR_DIRECTORY;
    return false;
  }
  char parent[MAX_PATH];
  if (directoryOfPath(path, false, parent, sizeof parent) && strlen(parent) > 2 && !createDirectories(parent, error))
    return false;
  if (CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  *error = GetLastError();
  return false;
}

// The directory's DACL with one entry more: Modify for `sid`, inherited by
// the files and directories it holds.
DWORD grantModify(const char* path, BYTE* sid) {
  ACL* current = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &current, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return error;
  EXPLICIT_ACCESS_A entry = {};
  entry.grfAccessPermissions = modifyAccess;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
  entry.Trustee.ptstrName = reinterpret_cast<char*>(sid);
  ACL* updated = nullptr;
  error = SetEntriesInAclA(1, &entry, current, &updated);
  if (error == ERROR_SUCCESS) error = setDirectoryDacl(path, updated);
  if (updated) LocalFree(updated);
  LocalFree(descriptor);
  return error;
}

}  // namespace

bool grantServiceLogonRight(const RegistrationPlan& plan) {
  if (!plan.needsLogonRight) return true;
  char text[256];
  BYTE sid[sidRoom];
  memcpy(sid, plan.accountSid, sidRoom);
  bool has = false;
  DWORD error = accountHasRight(sid, serviceLogonRight, &has);
  if (error == ERROR_SUCCESS && has) return true;
  if (error == ERROR_SUCCESS) error = addAccountRight(sid, serviceLogonRight);
  if (error == ERROR_SUCCESS) {
    printf("Granted \"Log on as a service\" (SeServiceLogonRight) to %s.\n", plan.account);
    return true;
  }
  printf("Could not grant \"Log on as a service\" (SeServiceLogonRight) to %s: %s\n", plan.account,
         errorText(error, text));
  printf("Grant it in Local Security Policy (Local Policies, User Rights Assignment, \"Log on as a service\"), "
         "or by group policy in a domain, then start the service.\n");
  return false;
}

bool prepareLogDirectory(const RegistrationPlan& plan) {
  if (!plan.logDirectory[0]) return true;
  char text[256];
  DWORD error;
  if (!createDirectories(plan.logDirectory, &error)) {
    printf("Could not create the log directory %s (servicelogdir): %s\n", plan.logDirectory, errorText(error, text));
    return false;
  }
  if (!plan.grantsLogDirectory) return true;
  BYTE sid[sidRoom];
  memcpy(sid, plan.granteeSid, sidRoom);
  error = grantModify(plan.logDirectory, sid);
  if (error == ERROR_SUCCESS) {
    printf("Granted Modify on %s to %s.\n", plan.logDirectory, plan.grantee);
    return true;
  }
  printf("Could not grant Modify on %s to %s: %s\n", plan.logDirectory, plan.grantee, errorText(error, text));
  printf("Grant it on the Security tab of the directory's properties, or with: icacls \"%s\" /grant \"%s:(OI)(CI)M\"\n",
         plan.logDirectory, plan.grantee);
  return false;
}
