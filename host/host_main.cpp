#include "host_main.h"

#include "console_runs.h"
#include "event_report_calls.h"
#include "host_arguments.h"
#include "host_context.h"
#include "registration.h"
#include "service.h"
#include "service_log.h"

#include "host_messages.h"

#include <cstdio>

namespace {

// Without settings the service run ends before it connects to the Service
// Control Manager, which then shows only its own start error; the event
// says why. The source needs no connection to the Service Control Manager.
void reportSettingsFailure() {
  HANDLE source = registerEventSource(hostContext.serviceName());
  if (!source) return;
  const char* message = hostContext.settingsFailure;
  reportEvent(source, EVENTLOG_ERROR_TYPE, EVENT_SETTINGS_FAILED, 1, &message);
  deregisterEventSource(source);
}

}  // namespace

int runHost(int argc, char** argv) {
  HostRun run = chooseHostRun(argc, argv);
  // Before the settings, whose messages must reach the log too.
  if (run == HostRun::Service) openServiceLogWhenStandardErrorIsMissing();
  if (!hostContext.loadSettings()) {
    if (run == HostRun::Service) reportSettingsFailure();
    return 0;
  }
  // An installer reads whether the registration or its removal was done.
  int exitCode = 1;
  switch (run) {
    case HostRun::Service:
      runService();
      break;
    case HostRun::Install:
      if (!installService()) exitCode = registrationFailedExitCode;
      break;
    case HostRun::Uninstall:
      if (!removeService()) exitCode = registrationFailedExitCode;
      break;
    case HostRun::Update:
      if (!updateService()) exitCode = registrationFailedExitCode;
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
  return exitCode;
}
