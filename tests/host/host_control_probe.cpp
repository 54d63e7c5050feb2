// The service host itself (the real runHost, runner and control handler),
// linked with recording_service_calls.cpp in place of the host's own calls to
// the Service Control Manager, and with one addition for controls that this
// Service Control Manager never passes on (SHUTDOWN, any control while a stop
// is pending, codes the service does not accept): a file "probe.control"
// beside the program, holding a control code, is handed to the real
// serviceControlHandler, as the dispatcher would.
// Log lines: "recording" first, then "report state=S checkpoint=C accepted=A
// win32=W specific=X tick=T", "control=N begin=T" and "control=N end=T".
#include "host_main.h"
#include "probe_log.h"
#include "service.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CRITICAL_SECTION logLock;

DWORD WINAPI controlFeeder(LPVOID) {
  std::string path = besideProbe("probe.control");
  for (;;) {
    Sleep(20);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) continue;
    unsigned long code = 0;
    int got = fscanf(f, "%lu", &code);
    fclose(f);
    if (got != 1 || !DeleteFileA(path.c_str())) continue;
    probeLog("control=" + std::to_string(code) + " begin=" + std::to_string(GetTickCount()));
    serviceControlHandler(code);
    probeLog("control=" + std::to_string(code) + " end=" + std::to_string(GetTickCount()));
  }
}

}  // namespace

std::string besideProbe(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  char* slash = strrchr(path, '\\');
  if (slash) slash[1] = '\0';
  return std::string(path) + name;
}

void probeLog(const std::string& line) {
  EnterCriticalSection(&logLock);
  HANDLE f = CreateFileA(besideProbe("probe.log").c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
  }
  LeaveCriticalSection(&logLock);
}

int main(int argc, char** argv) {
  InitializeCriticalSection(&logLock);
  probeLog("recording");
  CloseHandle(CreateThread(nullptr, 0, controlFeeder, nullptr, 0, nullptr));
  return runHost(argc, argv);
}
