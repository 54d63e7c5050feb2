#include "pipe_security.h"

#include "windows_version.h"

bool makePipeSecurity(PipeSecurity* security) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  // TOKEN_USER and the SID it points to, in one buffer.
  DWORD buffer[(sizeof(TOKEN_USER) + pipe_descriptor::maxSidBytes) / sizeof(DWORD) + 1];
  DWORD needed = 0;
  BOOL read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed);
  DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) {
    SetLastError(error);
    return false;
  }
  // The SID lies within the buffer, after the TOKEN_USER.
  const unsigned char* user = static_cast<const unsigned char*>(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  const unsigned char* start = reinterpret_cast<const unsigned char*>(buffer);
  const unsigned char* end = start + sizeof buffer;
  if (user < start || user >= end ||
      !buildPipeDescriptor(user, static_cast<size_t>(end - user), reinterpret_cast<unsigned char*>(security->descriptor),
                           sizeof security->descriptor)) {
    SetLastError(ERROR_INVALID_SID);
    return false;
  }
  security->attributes.nLength = sizeof security->attributes;
  security->attributes.lpSecurityDescriptor = security->descriptor;
  security->attributes.bInheritHandle = FALSE;
  return true;
}

DWORD pipeRemoteClientsMode() {
#ifndef PIPE_REJECT_REMOTE_CLIENTS
  const DWORD PIPE_REJECT_REMOTE_CLIENTS = 0x8;
#endif
  return windowsMajorVersion() >= 6 ? PIPE_REJECT_REMOTE_CLIENTS : 0;
}
