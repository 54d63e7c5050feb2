// Shows the service lifecycle of UlvaneWinservice through the real Service
// Control Manager: install, start, status, interrogate, stop, remove, printing
// what the SCM reports at each step. The Java server manager is the stand-in.
// Used by scripts/main.sh; it sets up its own install directory on C:.
#include <cstdio>
#include <string>

#include "test_support.h"

using namespace ulvane_test;

namespace {

const char* serviceName = hostServiceName;

// The states of pausing and continuing show as "other".
const char* stateName(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED: return "STOPPED";
    case SERVICE_START_PENDING: return "START_PENDING";
    case SERVICE_STOP_PENDING: return "STOP_PENDING";
    case SERVICE_RUNNING: return "RUNNING";
    default: return "other";
  }
}

void show(const char* step, const SERVICE_STATUS& s) {
  printf("  %-22s state=%-13s checkpoint=%lu controls=%lu exit=%lu/%lu\n", step, stateName(s.dwCurrentState),
         s.dwCheckPoint, s.dwControlsAccepted, s.dwWin32ExitCode, s.dwServiceSpecificExitCode);
  // Flushed at once, so that progress appears as it happens even when the output goes to a pipe or
  // file.
  fflush(stdout);
}

// Prints every change of state or checkpoint until `state` is reached.
bool follow(DWORD state, DWORD timeoutMs) {
  SERVICE_STATUS last = {}, now = {};
  // No service state has this value, so the first successful query counts as a change and is
  // printed.
  last.dwCurrentState = 0xFFFFFFFF;
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (GetTickCount() - start < timeoutMs) {
    // A failed query counts as no change and is tried again until the time runs out.
    if (queryService(serviceName, &now) &&
        (now.dwCurrentState != last.dwCurrentState || now.dwCheckPoint != last.dwCheckPoint)) {
      show("QueryServiceStatus", now);
      last = now;
      // Testing only after a change is enough: a service already in the wanted state passes here
      // on the first query.
      if (now.dwCurrentState == state) return true;
    }
    // A state or checkpoint that comes and goes between two polls is not printed.
    Sleep(10);
  }
  return false;
}

void runHost(const std::string& host, const char* argument) {
  printf("> UlvaneWinservice %s\n", argument);
  // The quotes keep the host's path in one piece, since it contains a space.
  ProcessResult r = runProcess("\"" + host + "\" " + argument);
  printf("%s%s", r.out.c_str(), r.err.c_str());
  printf("  (exit code %lu)\n", r.exitCode);
  fflush(stdout);
}

}  // namespace

// Apart from a host that cannot be copied, a failed step does not end the run, so exit code 0
// means that the demo reached its end, not that each step worked.
int main() {
  std::string dir = "C:\\Program Files\\Ulvane Demo";
  makeDirectories(dir);
  std::string host = dir + "\\UlvaneWinservice.exe";
  if (!copyFileTo(builtFile("UlvaneWinservice.exe"), host)) {
    printf("UlvaneWinservice.exe is not built\n");
    return 1;
  }
  copyFileTo(builtFile("UlvaneServiceConsoleHandler.dll"), dir + "\\UlvaneServiceConsoleHandler.dll");
  StandIn standIn(dir);
  standIn.setBehaviour("stdin=obey\nload-shim=UlvaneServiceConsoleHandler.dll\n");
  writeFile(dir + "\\UlvaneWinservice.ini",
            "# Demo settings: the stand-in takes the JVM's place\n"
            "javapath: C:\\Program Files\\Java\\bin\n"
            "javaexe: " + standIn.exePath() + "\n"
            "classpath: C:\\Program Files\\Ulvane Demo\\lib\\ulvane.jar\n"
            "homedir: " + dir + "\n");

  printf("Install directory: %s\n\n", dir.c_str());
  runHost(host, "-install");

  printf("\n> StartService\n");
  if (!startService(serviceName)) printf("  StartService failed: %s", systemText(GetLastError()).c_str());
  follow(SERVICE_RUNNING, 10000);
  std::string started;
  if (standIn.waitFor("cmdline=", 10000, &started)) printf("  server manager started: %s\n", started.c_str());
  std::string native;
  if (standIn.waitFor("native=", 10000, &native))
    printf("  it loaded UlvaneServiceConsoleHandler.dll from its library path; the native method gave %s\n",
           native.c_str());

  printf("\n> ControlService INTERROGATE\n");
  SERVICE_STATUS status = {};
  if (controlService(serviceName, SERVICE_CONTROL_INTERROGATE, &status)) show("answer", status);

  printf("\n> ControlService STOP\n");
  if (controlService(serviceName, SERVICE_CONTROL_STOP, &status)) show("answer", status);
  // The host's watcher allows 180 cycles of 1000 ms before it ends the process by force, so 200
  // seconds leave 20 to see a forced stop as well.
  follow(SERVICE_STOPPED, 200000);
  printf("  server manager read from its standard input: \"%s\"\n", standIn.stdinBytes().c_str());

  printf("\n");
  // Removal follows the wait for STOPPED, because the SCM keeps a deleted service in its database
  // while it still runs.
  runHost(host, "-uninstall");
  return 0;
}
