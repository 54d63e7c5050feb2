// The service host itself (the real runHost, runner and control handler),
// with two additions for controls that this Service Control Manager never
// passes on (SHUTDOWN, any control while a stop is pending, codes the service
// does not accept):
//  - a file "probe.control" beside the program, holding a control code, is
//    handed to the real serviceControlHandler, as the dispatcher would;
//  - every SetServiceStatus call is logged to "probe.log" beside the program
//    (its own import is replaced by a logging one that calls the real one);
//  - a file "probe.start-delay-ms" beside the program, holding a number of
//    milliseconds, makes every CreateProcessA take that much longer, as a
//    Java executable on a slow or scanned disk does.
// Log lines: "report state=S checkpoint=C accepted=A win32=W specific=X tick=T",
// "control=N begin=T" and "control=N end=T".
#include "host_main.h"
#include "service_runner.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string besideProgram(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  char* slash = strrchr(path, '\\');
  if (slash) slash[1] = '\0';
  return std::string(path) + name;
}

CRITICAL_SECTION logLock;

void log(const std::string& line) {
  EnterCriticalSection(&logLock);
  HANDLE f = CreateFileA(besideProgram("probe.log").c_str(), FILE_APPEND_DATA,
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

typedef BOOL(WINAPI* SetServiceStatusFunction)(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS);
SetServiceStatusFunction realSetServiceStatus = nullptr;

BOOL WINAPI loggedSetServiceStatus(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status) {
  char line[200];
  snprintf(line, sizeof line, "report state=%lu checkpoint=%lu accepted=%lu win32=%lu specific=%lu tick=%lu",
           status->dwCurrentState, status->dwCheckPoint, status->dwControlsAccepted, status->dwWin32ExitCode,
           status->dwServiceSpecificExitCode, GetTickCount());
  log(line);
  return realSetServiceStatus(handle, status);
}

typedef BOOL(WINAPI* CreateProcessFunction)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                            DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION);
CreateProcessFunction realCreateProcess = nullptr;

BOOL WINAPI delayedCreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags, LPVOID environment,
                                 LPCSTR directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION information) {
  unsigned long delayMs = 0;
  if (FILE* f = fopen(besideProgram("probe.start-delay-ms").c_str(), "r")) {
    if (fscanf(f, "%lu", &delayMs) != 1) delayMs = 0;
    fclose(f);
  }
  if (delayMs) {
    log("create-process delay=" + std::to_string(delayMs) + " tick=" + std::to_string(GetTickCount()));
    Sleep(delayMs);
  }
  BOOL created = realCreateProcess(application, commandLine, processAttributes, threadAttributes, inherit, flags,
                                   environment, directory, startup, information);
  log("create-process created=" + std::to_string(created) + " tick=" + std::to_string(GetTickCount()));
  return created;
}

// Points this program's imports of `real` at `replacement`.
bool replaceImport(void* real, void* replacement) {
  if (!real) return false;
  BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  bool replaced = false;
  for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name; ++d) {
    for (IMAGE_THUNK_DATA* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
      if (reinterpret_cast<void*>(t->u1.Function) != real) continue;
      DWORD old = 0;
      VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &old);
      t->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&t->u1.Function, sizeof t->u1.Function, old, &old);
      replaced = true;
    }
  }
  return replaced;
}

bool replaceImports() {
  realSetServiceStatus = reinterpret_cast<SetServiceStatusFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "SetServiceStatus")));
  realCreateProcess = reinterpret_cast<CreateProcessFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateProcessA")));
  bool statusHooked = replaceImport(reinterpret_cast<void*>(realSetServiceStatus),
                                    reinterpret_cast<void*>(&loggedSetServiceStatus));
  bool createHooked =
      replaceImport(reinterpret_cast<void*>(realCreateProcess), reinterpret_cast<void*>(&delayedCreateProcess));
  return statusHooked && createHooked;
}

DWORD WINAPI controlFeeder(LPVOID) {
  std::string path = besideProgram("probe.control");
  for (;;) {
    Sleep(20);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) continue;
    unsigned long code = 0;
    int got = fscanf(f, "%lu", &code);
    fclose(f);
    if (got != 1 || !DeleteFileA(path.c_str())) continue;
    log("control=" + std::to_string(code) + " begin=" + std::to_string(GetTickCount()));
    serviceControlHandler(code);
    log("control=" + std::to_string(code) + " end=" + std::to_string(GetTickCount()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitializeCriticalSection(&logLock);
  log(replaceImports() ? "hooked" : "hook-failed");
  CloseHandle(CreateThread(nullptr, 0, controlFeeder, nullptr, 0, nullptr));
  return runHost(argc, argv);
}
