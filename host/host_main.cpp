#include "host_main.h"

#include "console_runs.h"
#include "host_arguments.h"
#include "host_context.h"
#include "registration.h"
#include "service.h"
#include "service_log.h"

#include <cstdio>

int runHost(int argc, char** argv) {
  HostRun run = chooseHostRun(argc, argv);
  // Before the settings, whose messages must reach the log too.
  if (run == HostRun::Service) serviceRuntime.serviceLogInUse = openServiceLogWhenStandardErrorIsMissing();
  if (!hostContext.loadSettings()) return 0;
  switch (run) {
    case HostRun::Service:
      runService();
      break;
    case HostRun::Install:
      installService();
      break;
    case HostRun::Uninstall:
      removeService();
      break;
    case HostRun::Interactive:
      serviceRuntime.interactive = true;
      runInteractive();
      break;
    case HostRun::ShutdownTest:
      runShutdownTest();
      break;
    case HostRun::InvalidArgument:
      printf("Invalid args: %s\n", argv[1]);
      break;
  }
  fflush(stdout);
  return 1;
}
