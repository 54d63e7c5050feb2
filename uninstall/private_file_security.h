// The security of a file that only its creator and the system may touch: a
// protected DACL (nothing inherited from the directory) granting full control
// to SYSTEM and to the owner that the process's token gives new objects
// (TokenOwner: Administrators in an elevated administrator's process, the user
// otherwise), and to no one else. Windows 2000 calls only.
#pragma once

#include <windows.h>

class PrivateFileSecurity {
 public:
  PrivateFileSecurity() = default;
  PrivateFileSecurity(const PrivateFileSecurity&) = delete;
  PrivateFileSecurity& operator=(const PrivateFileSecurity&) = delete;

  // For the process token's owner. False when the token cannot be read or
  // the descriptor not formed; attributes() is then null.
  bool buildForTokenOwner();
  // For `owner` (one entry only when it is SYSTEM itself).
  bool build(PSID owner);
  // For the Administrators group, which the descriptor also names as the
  // owner: for a directory that no one but SYSTEM and Administrators may
  // change, put anything into or rename.
  bool buildForAdministrators();

  // The descriptor itself, or null before it is built; and the SIDs of
  // SYSTEM and of the Administrators group.
  PSECURITY_DESCRIPTOR descriptor() { return built_ ? &descriptor_ : nullptr; }
  static bool systemSid(void* sid, DWORD size);
  static bool administratorsSid(void* sid, DWORD size);

  // For CreateFileA: the descriptor, not inheritable by child processes.
  SECURITY_ATTRIBUTES* attributes() { return built_ ? &attributes_ : nullptr; }

 private:
  // The largest SID has 15 subauthorities: 8 + 15 * 4 bytes.
  static const DWORD sidBytes = 68;
  static const DWORD aclBytes = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + sidBytes);
  DWORD system_[sidBytes / sizeof(DWORD)];
  DWORD owner_[sidBytes / sizeof(DWORD)];
  DWORD acl_[aclBytes / sizeof(DWORD) + 1];
  SECURITY_DESCRIPTOR descriptor_;
  SECURITY_ATTRIBUTES attributes_;
  bool built_ = false;
};
