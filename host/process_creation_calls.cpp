/*
 * Forwards to CreateProcessA with default security for process and thread; on success the caller
 * owns both handles in `process`.
 */
#include "process_creation_calls.h"

BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process) {
  return CreateProcessA(executable, commandLine, nullptr, nullptr, TRUE, flags, environment, directory, startup,
                        process);
}
