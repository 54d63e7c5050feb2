#include "java_process_job.h"

#include "host_context.h"
#include "server_definition.h"

namespace {

// Written on the main thread before the process handle is recorded, like
// that handle; kept for the host's lifetime. No limits are set on the job:
// only a forced end treats its processes differently.
HANDLE javaJob = nullptr;

}  // namespace

void runInJob(HANDLE process, HANDLE thread) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job && AssignProcessToJobObject(job, process)) {
    javaJob = job;
  } else if (job) {
    CloseHandle(job);
  }
  ResumeThread(thread);
}

void endJavaProcessByForce() {
  HANDLE process = hostContext.definition ? hostContext.definition->processHandle : nullptr;
  if (!process) return;
  if (javaJob && TerminateJobObject(javaJob, 0)) return;
  TerminateProcess(process, 0);
}
