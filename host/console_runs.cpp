#include "console_runs.h"

#include "host_context.h"
#include "server_definition.h"

#include <cstdio>

namespace {

const DWORD shutdownTestDelayMs = 120000;

void waitForJavaProcess() {
  if (hostContext.definition->processHandle)
    WaitForSingleObject(hostContext.definition->processHandle, INFINITE);
}

void say(const char* line) {
  fputs(line, stdout);
  fflush(stdout);
}

}  // namespace

void runInteractive() {
  hostContext.startServer();
  waitForJavaProcess();
}

void runShutdownTest() {
  say("Processing interactive shutdown test.\n");
  if (!hostContext.startServer()) {
    // Nothing runs that could be shut down: say so now rather than report a
    // successful shutdown two minutes later.
    say("Shutdown test abandoned: the server could not be started.\n");
    return;
  }
  say("Servers will be stopped two minutes from now.\n");
  Sleep(shutdownTestDelayMs);
  say("Attempting to shutdown...\n");
  hostContext.requestServerStop();
  waitForJavaProcess();
  say("Shutdown successfully completed\n");
}
