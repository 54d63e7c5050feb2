// Starting and stopping the Java process through the server definition.
#include "host_context.h"
#include "java_process_job.h"
#include "server_definition.h"
#include "system_error_text.h"

#include <cstdio>

bool HostContext::startServer() {
  startFailureCode = 0;
  if (!definition) return false;
  if (!definition->validate() || !definition->prepareCommandLine()) return false;

  // Both ends inheritable: the Java process reads the read end as its
  // standard input; the host keeps the write end for the stop byte and its
  // copy of the read end to look for unread stop bytes.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  char text[512];
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 16)) {
    startFailureCode = GetLastError();
    fprintf(stderr, "Failed to CreatePipe: %s\n", systemErrorText(startFailureCode, text, sizeof text));
    return false;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  // Suspended until it is in its job, so that nothing it starts escapes it.
  if (!CreateProcessA(javaExecutable, definition->commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                      environmentBlock, homeDirectory, &startup, &process)) {
    startFailureCode = GetLastError();
    fprintf(stderr, "Failed to start %s %s\n%s\n", javaExecutable, definition->commandLine,
            systemErrorText(startFailureCode, text, sizeof text));
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return false;
  }
  runInJob(process.hProcess, process.hThread);
  definition->processHandle = process.hProcess;
  definition->stdinWriteHandle = writeEnd;
  definition->stdinReadHandle = readEnd;
  return true;
}

bool HostContext::requestServerStop() {
  if (!definition) return false;
  if (!definition->validate()) return false;
  return definition->stopServer();
}
