#include "output_pipe_security.h"

#include "process_token.h"
#include "windows_version.h"

bool makePipeSecurity(PipeSecurity* security) {
  unsigned char user[pipe_descriptor::maxSidBytes];
  if (!processTokenSid(TokenUser, user, sizeof user)) return false;
  if (!buildPipeDescriptor(user, sizeof user, reinterpret_cast<unsigned char*>(security->descriptor),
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
