// Opening the host's process, with SeDebugPrivilege enabled only for the open.
#include "host_process.h"

#include "process_access_calls.h"

namespace {

// The token and the privilege's state before it was enabled, to put back.
struct RaisedPrivilege {
  HANDLE token;
  TOKEN_PRIVILEGES previous;
  DWORD previousSize;
};

// False when the token cannot be adjusted or does not hold the privilege:
// then nothing is changed and nothing needs putting back.
bool enableDebugPrivilege(RaisedPrivilege* raised) {
  if (!openProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raised->token)) return false;
  TOKEN_PRIVILEGES wanted;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  raised->previousSize = sizeof raised->previous;
  if (lookupPrivilegeValue(SE_DEBUG_NAME, &wanted.Privileges[0].Luid) &&
      adjustTokenPrivileges(raised->token, &wanted, sizeof wanted, &raised->previous, &raised->previousSize) ==
          ERROR_SUCCESS)
    return true;
  closeToken(raised->token);
  return false;
}

// The previous state lists the privilege only when the adjustment changed it,
// so an already enabled one stays enabled.
void restorePrivilege(RaisedPrivilege* raised) {
  adjustTokenPrivileges(raised->token, &raised->previous, raised->previousSize, nullptr, nullptr);
  closeToken(raised->token);
}

}  // namespace

HANDLE openHostProcess(DWORD processId, bool* mayEnd) {
  *mayEnd = false;
  if (processId == 0) return nullptr;
  RaisedPrivilege raised;
  bool enabled = enableDebugPrivilege(&raised);
  HANDLE process = openProcess(SYNCHRONIZE | PROCESS_TERMINATE, processId);
  if (enabled) restorePrivilege(&raised);
  if (process) {
    *mayEnd = true;
    return process;
  }
  return openProcess(SYNCHRONIZE, processId);
}
