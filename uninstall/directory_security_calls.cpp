#include "directory_security_calls.h"

namespace {

typedef BOOL(WINAPI* SetKernelObjectSecurityFunction)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

}  // namespace

HANDLE openDirectoryForSecurity(const char* path) {
  return CreateFileA(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

BOOL setDirectorySecurity(HANDLE directory, SECURITY_INFORMATION which, PSECURITY_DESCRIPTOR descriptor) {
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  SetKernelObjectSecurityFunction set =
      advapi ? reinterpret_cast<SetKernelObjectSecurityFunction>(
                   reinterpret_cast<void*>(GetProcAddress(advapi, "SetKernelObjectSecurity")))
             : nullptr;
  if (!set) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return set(directory, which, descriptor);
}

BOOL closeDirectoryForSecurity(HANDLE directory) { return CloseHandle(directory); }
