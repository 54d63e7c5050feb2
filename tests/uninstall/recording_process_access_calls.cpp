// The uninstaller's process access calls in recording form: a token that holds
// SeDebugPrivilege or not, a host process that may be opened to be ended only
// while that privilege is enabled (as for a LocalSystem process on Windows),
// and every call in order.
#include "recording_process_access_calls.h"

#include <cstring>

#include "process_access_calls.h"

namespace process_access_test {

// Each function below takes its answer from this one object and logs into it. None of them resets
// it, so debugEnabled, the open counts and the calls carry over until a test assigns it anew.
PlayedSystem played;

}  // namespace process_access_test

using namespace process_access_test;

namespace {

// The two values differ, so a token passed where a process belongs is refused, and the other way
// round.
HANDLE const fakeToken = reinterpret_cast<HANDLE>(0x7070);
HANDLE const fakeProcess = reinterpret_cast<HANDLE>(0x7170);
const DWORD debugLuid = 20;

}  // namespace

BOOL openProcessToken(DWORD access, HANDLE* token) {
  played.calls.push_back("openProcessToken");
  if (!played.tokenOpens) return FALSE;
  played.tokenAccess = access;
  // Counted only on success and taken back in closeToken: a count of 0 at the end means that each
  // token opened was closed.
  ++played.tokensOpen;
  *token = fakeToken;
  return TRUE;
}

BOOL lookupPrivilegeValue(const char* name, LUID* luid) {
  played.calls.push_back(std::string("lookupPrivilegeValue ") + name);
  // Every name gets the same LUID; which privilege was asked for shows only in the logged name.
  luid->LowPart = debugLuid;
  luid->HighPart = 0;
  return TRUE;
}

// As Windows: enables or disables what the token holds; the previous state
// lists the privileges whose state changed.
DWORD adjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES* newState, DWORD, TOKEN_PRIVILEGES* previous,
                            DWORD* previousSize) {
  // A refused call returns before the log, so it leaves no entry in calls.
  if (token != fakeToken || newState->PrivilegeCount > 1) return ERROR_INVALID_PARAMETER;
  std::string call = "adjustTokenPrivileges";
  if (newState->PrivilegeCount == 0) {
    call += " nothing";
  } else {
    bool enable = (newState->Privileges[0].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    call += enable ? " enable" : " disable";
    if (newState->Privileges[0].Luid.LowPart != debugLuid) call += " (not SeDebugPrivilege)";
  }
  played.calls.push_back(call);
  if (previous) {
    // An empty list first: a caller that restores a state in which nothing changed passes a count
    // of 0, logged as "nothing".
    previous->PrivilegeCount = 0;
    *previousSize = sizeof(DWORD);
  }
  if (newState->PrivilegeCount == 0) return ERROR_SUCCESS;
  if (!played.holdsDebug) return ERROR_NOT_ALL_ASSIGNED;
  bool enable = (newState->Privileges[0].Attributes & SE_PRIVILEGE_ENABLED) != 0;
  // Enabling from disabled reports attributes 0, so handing that list back disables again.
  // Enabling twice reports nothing the second time. The old state must be read before debugEnabled
  // is overwritten below.
  if (enable != played.debugEnabled && previous) {
    previous->PrivilegeCount = 1;
    previous->Privileges[0].Luid = newState->Privileges[0].Luid;
    previous->Privileges[0].Attributes = played.debugEnabled ? SE_PRIVILEGE_ENABLED : 0;
    *previousSize = sizeof(TOKEN_PRIVILEGES);
  }
  played.debugEnabled = enable;
  return ERROR_SUCCESS;
}

BOOL closeToken(HANDLE token) {
  played.calls.push_back("closeToken");
  if (token != fakeToken) return FALSE;
  --played.tokensOpen;
  return TRUE;
}

HANDLE openProcess(DWORD access, DWORD processId) {
  bool terminate = (access & PROCESS_TERMINATE) != 0;
  // Logged before any refusal, so failed attempts show too. Any access without PROCESS_TERMINATE
  // is logged as synchronize, whatever else it asks for.
  played.calls.push_back(std::string("openProcess") + (terminate ? " terminate" : " synchronize") +
                         (played.debugEnabled ? " (debug enabled)" : ""));
  played.processAccess = access;
  if (processId != played.hostProcessId) return nullptr;
  if (terminate && !played.debugEnabled && !played.terminateWithoutDebug) return nullptr;
  ++played.processesOpen;
  return fakeProcess;
}

BOOL closeProcess(HANDLE process) {
  played.calls.push_back("closeProcess");
  if (process != fakeProcess) return FALSE;
  --played.processesOpen;
  return TRUE;
}

DWORD imageQueryAccess() { return PROCESS_QUERY_LIMITED_INFORMATION; }

BOOL processImagePath(HANDLE process, char* path, DWORD size) {
  played.calls.push_back("processImagePath");
  // The size includes the terminating null: the default image has 38 characters, so 38 is refused
  // and 39 is enough.
  if (process != fakeProcess || played.image.empty() || played.image.size() >= size) return FALSE;
  std::memcpy(path, played.image.c_str(), played.image.size() + 1);
  return TRUE;
}

BOOL visitProcesses(ProcessVisitor visit, void* context) {
  played.calls.push_back("visitProcesses");
  if (!played.snapshotWorks) return FALSE;
  // The visitor must not change played.processes, which is being iterated here.
  for (const auto& process : played.processes) visit(process.first, process.second.c_str(), context);
  return TRUE;
}
