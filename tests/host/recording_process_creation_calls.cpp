// The start of the Java process as host_control_probe links it (in place of
// host/process_creation_calls.cpp): passed on to Windows and logged; a file
// "probe.start-delay-ms" beside the program, holding a number of
// milliseconds, makes it take that much longer, as a Java executable on a
// slow or scanned disk does. The log line names the handle of the new
// process's thread.
#include "probe_log.h"
#include "process_creation_calls.h"

#include <cstdio>
#include <string>

BOOL createJavaProcess(const char* executable, char* commandLine, DWORD flags, void* environment,
                       const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* process) {
  unsigned long delayMs = 0;
  if (FILE* f = fopen(besideProbe("probe.start-delay-ms").c_str(), "r")) {
    if (fscanf(f, "%lu", &delayMs) != 1) delayMs = 0;
    fclose(f);
  }
  if (delayMs) {
    probeLog("create-process delay=" + std::to_string(delayMs) + " tick=" + std::to_string(GetTickCount()));
    Sleep(delayMs);
  }
  BOOL created = CreateProcessA(executable, commandLine, nullptr, nullptr, TRUE, flags, environment, directory,
                                startup, process);
  // The value of the thread's handle, for a test to see that the host does
  // not keep it.
  probeLogAfterCall("create-process created=" + std::to_string(created) + " tick=" + std::to_string(GetTickCount()) +
                    " thread=" + std::to_string(created ? reinterpret_cast<UINT_PTR>(process->hThread) : 0));
  return created;
}
