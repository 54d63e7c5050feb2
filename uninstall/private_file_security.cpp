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
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  if (!InitializeSid(system_, &ntAuthority, 1)) return false;
  *GetSidSubAuthority(system_, 0) = SECURITY_LOCAL_SYSTEM_RID;

  ACL* acl = reinterpret_cast<ACL*>(acl_);
  if (!InitializeAcl(acl, aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system_))
    return false;
  // An uninstaller run as SYSTEM owns what it creates as SYSTEM.
  if (!EqualSid(owner_, system_) && !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, owner_)) return false;
  // Protected: the entries that the directory passes on to new files (on C:\
  // those give Authenticated Users modify rights) are not added.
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
