// What makes the Java process's output pipe the host's alone, in the calls
// that create it and open its client end (output_pipe_drain.cpp): the descriptor of
// output_pipe_descriptor.h for the host's token user, the refusal of remote clients
// where the pipe itself can refuse them, and the client end's quality of
// service. Windows 2000 calls only.
#pragma once

#include "output_pipe_descriptor.h"

#include <windows.h>

struct PipeSecurity {
  // For CreateNamedPipeA: the descriptor below, not inheritable.
  SECURITY_ATTRIBUTES attributes;
  // Self-relative; DWORDs, so that it is aligned as Windows wants it.
  DWORD descriptor[pipe_descriptor::maxBytes / sizeof(DWORD) + 1];
};

// Fills `security` for the user of the host's process token. False, with the
// last error set, when the token cannot be read: the pipe is then not made,
// rather than made with the default security, which lets every local user
// read it.
bool makePipeSecurity(PipeSecurity* security);

// PIPE_REJECT_REMOTE_CLIENTS from Vista on, which knows it; 0 before, where
// the DACL's NETWORK entry refuses them.
DWORD pipeRemoteClientsMode();

// For the client end's CreateFileA: the pipe's server may identify the host
// but not act as it (SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION).
const DWORD pipeClientQualityOfService = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
