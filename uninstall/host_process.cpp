// Opening the host's process, with SeDebugPrivilege enabled only for the open.
#include "host_process.h"

#include "ascii_text.h"
#include "long_path.h"
#include "path_text.h"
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

// True when `process` runs `hostImage`, both compared in their long forms and
// ignoring the case of ASCII letters. The id came from an earlier status
// query: the host may have ended since and its id named another process.
bool runsHostImage(HANDLE process, const char* hostImage) {
  char image[longPathSize];
  char longImage[longPathSize];
  return processImagePath(process, image, sizeof image) && longPathForm(image, longImage, sizeof longImage) &&
         equalsIgnoringAsciiCase(longImage, hostImage);
}

// `process` when it runs the host; else it is closed and null given.
HANDLE keptWhenHost(HANDLE process, const char* hostImage) {
  if (!process || runsHostImage(process, hostImage)) return process;
  closeProcess(process);
  return nullptr;
}

struct HostSearch {
  const char* hostImage;
  const char* hostFile;  // its file name, as a snapshot names a process's executable
  HANDLE* processes;
  bool* mayEnd;
  size_t capacity;
  size_t found;
};

void openWhenHost(DWORD processId, const char* executableFile, void* context) {
  HostSearch& search = *static_cast<HostSearch*>(context);
  // Older systems may give a full path: only its file name is compared.
  if (search.found == search.capacity || processId == GetCurrentProcessId() ||
      !equalsIgnoringAsciiCase(fileNameOf(executableFile), search.hostFile))
    return;
  bool mayEnd = false;
  if (HANDLE process = openHostProcess(processId, search.hostImage, &mayEnd)) {
    search.processes[search.found] = process;
    search.mayEnd[search.found] = mayEnd;
    ++search.found;
  }
}

}  // namespace

size_t openProcessesRunningHost(const char* hostImage, HANDLE* processes, bool* mayEnd, size_t capacity) {
  HostSearch search = {hostImage, fileNameOf(hostImage), processes, mayEnd, capacity, 0};
  if (!*search.hostFile || !visitProcesses(openWhenHost, &search)) return 0;
  return search.found;
}

HANDLE openHostProcess(DWORD processId, const char* hostImage, bool* mayEnd) {
  *mayEnd = false;
  if (processId == 0) return nullptr;
  RaisedPrivilege raised;
  bool enabled = enableDebugPrivilege(&raised);
  HANDLE process = openProcess(SYNCHRONIZE | PROCESS_TERMINATE | imageQueryAccess(), processId);
  if (enabled) restorePrivilege(&raised);
  if (process) {
    process = keptWhenHost(process, hostImage);
    *mayEnd = process != nullptr;
    return process;
  }
  return keptWhenHost(openProcess(SYNCHRONIZE | imageQueryAccess(), processId), hostImage);
}
