// A protected DACL for a new file: SYSTEM and the token's owner, full control.
#include "private_file_security.h"

#include "process_token.h"

bool PrivateFileSecurity::buildForTokenOwner() {
  built_ = false;
  DWORD owner[sidBytes / sizeof(DWORD)];
  if (!processTokenSid(TokenOwner, owner, sizeof owner)) return false;
  return build(owner);
}

bool PrivateFileSecurity::build(PSID owner) {
  built_ = false;
  if (!owner || !IsValidSid(owner) || !CopySid(sizeof owner_, owner_, owner)) return false;
  if (!systemSid(system_, sizeof system_)) return false;

  ACL* acl = reinterpret_cast<ACL*>(acl_);
  if (!InitializeAcl(acl, aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system_))
    return false;
  // An uninstaller run as SYSTEM owns what it creates as SYSTEM.
  if (!EqualSid(owner_, system_) && !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, owner_)) return false;
  // Protected: the entries that the directory passes on to new files (on the
  // root of C: those give Authenticated Users modify rights) are not added.
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  built_ = true;
  return true;
}

bool PrivateFileSecurity::buildForAdministrators() {
  built_ = false;
  DWORD administrators[sidBytes / sizeof(DWORD)];
  if (!administratorsSid(administrators, sizeof administrators) || !build(administrators)) return false;
  // build() copied the SID into owner_, which lives as long as the descriptor.
  built_ = SetSecurityDescriptorOwner(&descriptor_, owner_, FALSE) != FALSE;
  return built_;
}

bool PrivateFileSecurity::systemSid(void* sid, DWORD size) {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  if (size < 12 || !InitializeSid(sid, &ntAuthority, 1)) return false;
  *GetSidSubAuthority(sid, 0) = SECURITY_LOCAL_SYSTEM_RID;
  return true;
}

bool PrivateFileSecurity::administratorsSid(void* sid, DWORD size) {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  if (size < 16 || !InitializeSid(sid, &ntAuthority, 2)) return false;
  *GetSidSubAuthority(sid, 0) = SECURITY_BUILTIN_DOMAIN_RID;
  *GetSidSubAuthority(sid, 1) = DOMAIN_ALIAS_RID_ADMINS;
  return true;
}
