#include "java_process.h"

#include "process_creation_calls.h"
#include "server_definition.h"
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

bool startJavaProcess(const JavaProcessStart& start, ServerDefinition& definition, DWORD* failureCode) {
  // The Java process reads the read end as its standard input; the host keeps
  // the write end for the stop byte and its copy of the read end to look for
  // unread stop bytes. Only the read end is inherited: a Java process holding
  // a write end itself would never see the end of its input when the host
  // dies, and would run on with nobody left to stop it.
  // With its output drained, the Java process's standard output and error are
  // the write end of a second pipe, the only end of it that it inherits; the
  // host drains the read end into the log (output_pipe_drain.h).
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  HANDLE outputWrite = nullptr;
  char text[512];
  if (!createInputPipe(&readEnd, &writeEnd) ||
      (start.drainOutput && !definition.outputDrain.create(outputPipeBytes, writeServerOutput, &outputWrite))) {
    *failureCode = GetLastError();
    closeBoth(readEnd, writeEnd);
    fprintf(stderr, "Failed to CreatePipe: %s\n", systemErrorText(*failureCode, text, sizeof text));
    return false;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = start.drainOutput ? outputWrite : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = start.drainOutput ? outputWrite : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!createJavaProcess(start.executable, definition.commandLine, CREATE_SUSPENDED, start.environmentBlock,
                         start.currentDirectory, &startup, &process)) {
    *failureCode = GetLastError();
    fprintf(stderr, "Failed to start %s %s\n%s\n", start.executable, definition.commandLine,
            systemErrorText(*failureCode, text, sizeof text));
    closeBoth(readEnd, writeEnd);
    if (outputWrite) CloseHandle(outputWrite);
    definition.outputDrain.close();
    return false;
  }
  // The host keeps no write end of the output pipe, so that the pipe ends
  // with the last process that holds one. The main thread drains it while it
  // waits for the Java process (service.cpp).
  if (outputWrite) CloseHandle(outputWrite);
  definition.jobHandle = runInJob(process.hProcess, process.hThread);
  // Only the process is waited on and ended; its first thread is not needed
  // once it runs.
  CloseHandle(process.hThread);
  definition.processId = process.dwProcessId;
  definition.processHandle = process.hProcess;
  definition.stdinWriteHandle = writeEnd;
  definition.stdinReadHandle = readEnd;
  definition.processStarted.store(true, std::memory_order_release);
  return true;
}

void endJavaProcessByForce(ServerDefinition& definition) {
  if (!definition.processStarted.load(std::memory_order_acquire)) return;
  if (definition.jobHandle && TerminateJobObject(definition.jobHandle, 0)) return;
  TerminateProcess(definition.processHandle, 0);
}
