// The Java process: its standard-input pipe, its output pipe and the drain of
// that into the service log, its start inside a job of its own, the stop
// request and the forced end.
#include "host_context.h"
#include "server_definition.h"
#include "process_creation_calls.h"
#include "service.h"
#include "service_log.h"
#include "system_error_text.h"

#include <cstdio>

namespace {

// Puts the Java process, created suspended, into a job of its own, then lets
// it run, so that nothing it starts escapes the job. When no job can be made
// or the process cannot be put in it (before Windows 8 a process already in a
// job cannot join another), it simply runs. No limits are set on the job:
// only a forced end treats its processes differently.
HANDLE runInJob(HANDLE process, HANDLE thread) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job && !AssignProcessToJobObject(job, process)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(thread);
  return job;
}

// Room for a burst of output while the drain writes the previous one.
const DWORD outputPipeBytes = 64 * 1024;

// The standard-input pipe, of which only the read end is inherited.
bool createInputPipe(HANDLE* readEnd, HANDLE* writeEnd) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  *readEnd = *writeEnd = nullptr;
  if (CreatePipe(readEnd, writeEnd, &inheritable, 16) && SetHandleInformation(*writeEnd, HANDLE_FLAG_INHERIT, 0))
    return true;
  DWORD error = GetLastError();
  if (*writeEnd) {
    CloseHandle(*readEnd);
    CloseHandle(*writeEnd);
    *readEnd = *writeEnd = nullptr;
  }
  SetLastError(error);
  return false;
}

void closeBoth(HANDLE first, HANDLE second) {
  if (first) CloseHandle(first);
  if (second) CloseHandle(second);
}

}  // namespace

bool HostContext::startServer() {
  startFailureCode = 0;
  if (!definition) return false;
  if (!definition->validate() || !definition->prepareCommandLine()) return false;

  // The Java process reads the read end as its standard input; the host keeps
  // the write end for the stop byte and its copy of the read end to look for
  // unread stop bytes. Only the read end is inherited: a Java process holding
  // a write end itself would never see the end of its input when the host
  // dies, and would run on with nobody left to stop it.
  // In the service run with its log, the Java process's standard output and
  // error are the write end of a second pipe, the only end of it that it
  // inherits; the host drains the read end into the log (pipe_drain.h).
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  HANDLE outputWrite = nullptr;
  bool drained = serviceRuntime.serviceLogInUse;
  char text[512];
  if (!createInputPipe(&readEnd, &writeEnd) ||
      (drained && !definition->outputDrain.create(outputPipeBytes, writeServerOutput, &outputWrite))) {
    startFailureCode = GetLastError();
    closeBoth(readEnd, writeEnd);
    fprintf(stderr, "Failed to CreatePipe: %s\n", systemErrorText(startFailureCode, text, sizeof text));
    return false;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = drained ? outputWrite : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = drained ? outputWrite : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!createJavaProcess(javaExecutable, definition->commandLine, CREATE_SUSPENDED, environmentBlock, homeDirectory,
                         &startup, &process)) {
    startFailureCode = GetLastError();
    fprintf(stderr, "Failed to start %s %s\n%s\n", javaExecutable, definition->commandLine,
            systemErrorText(startFailureCode, text, sizeof text));
    closeBoth(readEnd, writeEnd);
    if (outputWrite) CloseHandle(outputWrite);
    definition->outputDrain.close();
    return false;
  }
  // The host keeps no write end of the output pipe, so that the pipe ends
  // with the last process that holds one. The main thread drains it while it
  // waits for the Java process (service.cpp).
  if (outputWrite) CloseHandle(outputWrite);
  // The job is recorded before the process handle, which is what the other
  // threads look at first.
  definition->jobHandle = runInJob(process.hProcess, process.hThread);
  definition->processId = process.dwProcessId;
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

void ServerDefinition::endProcessByForce() {
  if (!processHandle) return;
  if (jobHandle && TerminateJobObject(jobHandle, 0)) return;
  TerminateProcess(processHandle, 0);
}
