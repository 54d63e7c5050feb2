#include "process_token.h"

#include <cstring>

bool processTokenSid(TOKEN_INFORMATION_CLASS which, void* sid, size_t size) {
  if (which != TokenUser && which != TokenOwner) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  // The record and the SID it points to, in one buffer; 68 bytes hold any SID.
  DWORD buffer[(sizeof(TOKEN_USER) + 68) / sizeof(DWORD) + 1];
  DWORD needed = 0;
  BOOL read = GetTokenInformation(token, which, buffer, sizeof buffer, &needed);
  DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) {
    SetLastError(error);
    return false;
  }
  PSID found = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid
                                  : reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner;
  // Its length from its own count of sub-authorities, read only within the
  // buffer: revision, count, 6 bytes of authority, 4 bytes a sub-authority.
  const unsigned char* bytes = static_cast<const unsigned char*>(found);
  const unsigned char* start = reinterpret_cast<const unsigned char*>(buffer);
  const unsigned char* end = start + sizeof buffer;
  if (bytes < start || bytes + 8 > end) {
    SetLastError(ERROR_INVALID_SID);
    return false;
  }
  size_t length = 8 + 4 * static_cast<size_t>(bytes[1]);
  if (static_cast<size_t>(end - bytes) < length || length > size) {
    SetLastError(length > size ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_SID);
    return false;
  }
  memcpy(sid, bytes, length);
  return true;
}
