// The output pipe's calls as host_control_probe links it (in place of
// host/output_pipe_calls.cpp): passed on to Windows, then logged with what
// they were asked, numbers in decimal. Lines:
//   output-pipe open-mode=M pipe-mode=P descriptor=0|1 inheritable=0|1 created=0|1
//   output-pipe-client flags=F descriptor=0|1 inheritable=0|1 opened=0|1
//   output-wait failed tick=T          (see below)
//   output-wait process-ended tick=T   (the drain's wait has seen the end)
// A file "probe.wait-fails" beside the program, holding a number N, makes the
// drain's next N waits fail (WAIT_FAILED, error 6), as Windows may.
// With a file "probe.old-pipe-flags" beside the probe, the pipe's create
// behaves as on Windows 2000 before its second service pack: a mode with
// FILE_FLAG_FIRST_PIPE_INSTANCE or PIPE_REJECT_REMOTE_CLIENTS is refused with
// ERROR_INVALID_PARAMETER, without passing the call on.
#include "output_pipe_calls.h"
#include "probe_log.h"

#include <cstdio>
#include <string>

namespace {

std::string securityText(const SECURITY_ATTRIBUTES* security) {
  return std::string(" descriptor=") + (security && security->lpSecurityDescriptor ? "1" : "0") +
         " inheritable=" + (security && security->bInheritHandle ? "1" : "0");
}

bool flagsOfLaterWindows(DWORD openMode, DWORD pipeMode) {
  return (openMode & FILE_FLAG_FIRST_PIPE_INSTANCE) || (pipeMode & PIPE_REJECT_REMOTE_CLIENTS);
}

}  // namespace

HANDLE createOutputPipe(const char* name, DWORD openMode, DWORD pipeMode, DWORD inboundBytes,
                        SECURITY_ATTRIBUTES* security) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  if (flagsOfLaterWindows(openMode, pipeMode) &&
      GetFileAttributesA(besideProbe("probe.old-pipe-flags").c_str()) != INVALID_FILE_ATTRIBUTES)
    SetLastError(ERROR_INVALID_PARAMETER);
  else
    pipe = CreateNamedPipeA(name, openMode, pipeMode, 1, 0, inboundBytes, 0, security);
  probeLogAfterCall("output-pipe open-mode=" + std::to_string(openMode) + " pipe-mode=" + std::to_string(pipeMode) +
                    securityText(security) + " created=" + (pipe != INVALID_HANDLE_VALUE ? "1" : "0"));
  return pipe;
}

HANDLE openOutputPipeClient(const char* name, SECURITY_ATTRIBUTES* security, DWORD flagsAndAttributes) {
  HANDLE client = CreateFileA(name, GENERIC_WRITE, 0, security, OPEN_EXISTING, flagsAndAttributes, nullptr);
  probeLogAfterCall("output-pipe-client flags=" + std::to_string(flagsAndAttributes) + securityText(security) +
                    " opened=" + (client != INVALID_HANDLE_VALUE ? "1" : "0"));
  return client;
}

DWORD waitForProcessOrOutput(HANDLE process, HANDLE readEvent) {
  static unsigned long failsLeft = 0;
  static bool read = false;
  if (!read) {
    read = true;
    if (FILE* f = fopen(besideProbe("probe.wait-fails").c_str(), "r")) {
      if (fscanf(f, "%lu", &failsLeft) != 1) failsLeft = 0;
      fclose(f);
    }
  }
  if (failsLeft) {
    --failsLeft;
    probeLog("output-wait failed tick=" + std::to_string(GetTickCount()));
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  HANDLE waits[] = {process, readEvent};
  DWORD result = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (result == WAIT_OBJECT_0) probeLogAfterCall("output-wait process-ended tick=" + std::to_string(GetTickCount()));
  return result;
}
