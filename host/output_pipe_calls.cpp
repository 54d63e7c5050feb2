#include "output_pipe_calls.h"

HANDLE createOutputPipe(const char* name, DWORD openMode, DWORD pipeMode, DWORD inboundBytes,
                        SECURITY_ATTRIBUTES* security) {
  return CreateNamedPipeA(name, openMode, pipeMode, 1, 0, inboundBytes, 0, security);
}

HANDLE openOutputPipeClient(const char* name, SECURITY_ATTRIBUTES* security, DWORD flagsAndAttributes) {
  return CreateFileA(name, GENERIC_WRITE, 0, security, OPEN_EXISTING, flagsAndAttributes, nullptr);
}

DWORD waitForProcessOrOutput(HANDLE process, HANDLE readEvent) {
  HANDLE waits[] = {process, readEvent};
  return WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}
