// The uninstaller's directory security calls in recording form: each
// descriptor is read back with the system's ACL calls the moment it is
// passed, with whether the directory could be renamed then (it is held while
// it is protected, so it must not) and how many names were scheduled for the
// restart by then; then the real call is made, whose result Wine gives
// (Wine keeps nothing of it).
#include "recording_directory_security_calls.h"

#include <windows.h>

#include <sddl.h>

#include <cstdio>
#include <map>

#include "directory_security_calls.h"

namespace directory_security_test {

std::vector<SecuritySet> recorded;

}  // namespace directory_security_test

using namespace directory_security_test;

namespace {

std::map<HANDLE, std::string> openPaths;

std::string sidText(PSID sid) {
  char* text = nullptr;
  if (!sid || !ConvertSidToStringSidA(sid, &text)) return "";
  std::string result = text;
  LocalFree(text);
  return result;
}

// The names the restart is to delete: pairs of strings in the value.
size_t pendingNames() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return 0;
  std::string value(65536, '\0');
  DWORD size = static_cast<DWORD>(value.size()), type = 0;
  size_t names = 0;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(&value[0]),
                       &size) == ERROR_SUCCESS) {
    for (size_t at = 0, strings = 0; at < size && value[at]; ++strings) {
      at += std::string(value.c_str() + at).size() + 1;
      if (strings % 2 == 0) ++names;
      at += std::string(value.c_str() + at).size() + 1;
    }
  }
  RegCloseKey(key);
  return names;
}

typedef BOOL(WINAPI* SetKernelObjectSecurityFunction)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

}  // namespace

HANDLE openDirectoryForSecurity(const char* path) {
  HANDLE directory =
      CreateFileA(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (directory != INVALID_HANDLE_VALUE) openPaths[directory] = path;
  return directory;
}

BOOL setDirectorySecurity(HANDLE directory, SECURITY_INFORMATION which, PSECURITY_DESCRIPTOR descriptor) {
  SecuritySet seen;
  seen.path = openPaths.count(directory) ? openPaths[directory] : "?";
  seen.which = which;
  BOOL defaulted = FALSE;
  PSID owner = nullptr;
  if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) seen.owner = sidText(owner);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  seen.daclProtected = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE;
  PACL acl = nullptr;
  if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present && acl) {
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      void* ace = nullptr;
      if (!GetAce(acl, i, &ace)) continue;
      ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      char head[48];
      std::snprintf(head, sizeof head, "%u %u 0x%lx ", allowed->Header.AceType, allowed->Header.AceFlags,
                    static_cast<unsigned long>(allowed->Mask));
      seen.entries.push_back(head + sidText(&allowed->SidStart));
    }
  }
  std::string moved = seen.path + " moved";
  if (MoveFileExA(seen.path.c_str(), moved.c_str(), 0)) {
    seen.couldBeRenamed = true;
    MoveFileExA(moved.c_str(), seen.path.c_str(), 0);
  }
  seen.pendingBefore = pendingNames();
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  SetKernelObjectSecurityFunction set = reinterpret_cast<SetKernelObjectSecurityFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "SetKernelObjectSecurity")));
  BOOL result = set ? set(directory, which, descriptor) : FALSE;
  DWORD error = GetLastError();
  seen.set = result != FALSE;
  recorded.push_back(seen);
  SetLastError(error);
  return result;
}

BOOL closeDirectoryForSecurity(HANDLE directory) {
  openPaths.erase(directory);
  return CloseHandle(directory);
}
