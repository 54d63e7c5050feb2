#include "windows_process.h"

bool modulePath(HMODULE module, char* path, size_t size) {
  if (size == 0) return false;
  DWORD capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  DWORD length = GetModuleFileNameA(module, path, capacity);
  // A length equal to the capacity means a cut path; 0 means failure, and the terminator then
  // lands at path[0].
  bool whole = length > 0 && length < capacity;
  if (length >= capacity) length = capacity - 1;
  path[length] = '\0';
  return whole;
}

EnvironmentRead readEnvironmentVariable(const char* name, char* value, size_t size, size_t* length) {
  if (length) *length = 0;
  if (size == 0) return EnvironmentRead::TooLong;
  value[0] = '\0';
  DWORD capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  // Without this, an ERROR_ENVVAR_NOT_FOUND left by an earlier call could make a variable set to
  // the empty text look missing.
  SetLastError(NO_ERROR);
  DWORD n = GetEnvironmentVariableA(name, value, capacity);
  if (n == 0) {
    value[0] = '\0';
    // A variable set to the empty text also gives 0, without an error.
    return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? EnvironmentRead::Missing : EnvironmentRead::Read;
  }
  if (n >= capacity) {
    // n is the room needed, terminator included.
    value[0] = '\0';
    if (length) *length = n - 1;
    return EnvironmentRead::TooLong;
  }
  if (length) *length = n;
  return EnvironmentRead::Read;
}

bool runsOn64BitWindows() {
  typedef BOOL(WINAPI * IsWow64ProcessFunction)(HANDLE, BOOL*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  IsWow64ProcessFunction isWow64 =
      kernel ? reinterpret_cast<IsWow64ProcessFunction>(
                   reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
             : nullptr;
  BOOL wow64 = FALSE;
  return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}
