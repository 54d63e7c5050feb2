// The service host itself (the real runHost, runner, registration and
// control handler), linked with the recording units of its link-time seam in
// place of the host's own (recording_*_calls.cpp), and with one addition for
// controls that this Service Control Manager never passes on (SHUTDOWN,
// PRESHUTDOWN, any control while a stop is pending, codes the service does
// not accept): a file "probe.control" beside the program, holding a control
// code, is handed to the handler the host registered, as the dispatcher
// would.
// Log lines: "recording" first, then those of the recording units, and
// "control=N begin=T" and "control=N end=T answer=R" around each control.
#include "host_main.h"
#include "probe_log.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

DWORD WINAPI controlFeeder(LPVOID) {
  std::string path = besideProbe("probe.control");
  for (;;) {
    Sleep(20);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) continue;
    unsigned long code = 0;
    int got = fscanf(f, "%lu", &code);
    fclose(f);
    // Taken only once there is a handler to take it.
    if (got != 1 || !controlHandlerRegistered() || !DeleteFileA(path.c_str())) continue;
    probeLog("control=" + std::to_string(code) + " begin=" + std::to_string(GetTickCount()));
    std::string answer = deliverControl(code);
    probeLog("control=" + std::to_string(code) + " end=" + std::to_string(GetTickCount()) + " answer=" + answer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  probeLog("recording");
  CloseHandle(CreateThread(nullptr, 0, controlFeeder, nullptr, 0, nullptr));
  return runHost(argc, argv);
}
