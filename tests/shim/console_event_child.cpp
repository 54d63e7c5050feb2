// A process for the console-event tests. It does to the console control shim
// what its command line says, in order:
//   load   LoadLibraryA the DLL named by the second argument
//   call   call the native method, as a JVM would, with two null arguments
//   free   FreeLibrary the DLL again
// then registers an observer handler of its own and sets the event "<stem>.ready".
// The observer, registered last and so asked first, sets "<stem>.seen" on every
// console event and returns FALSE, passing the event on to whatever was
// registered before it; so the test knows the event arrived, and whether the
// process then lives or ends is the shim's doing (or the default handler's).
//
//   console_event_child.exe STEM DLLPATH STEP...
// Exit codes: 2 bad usage, 3 load failed, 4 no export, 5 native method gave 0,
// 6 free failed, 7 no ready event, 9 crashed (say, a handler called into a
// library no longer there). Otherwise it runs until ended from outside.
#include <windows.h>

#include <cstring>
#include <string>

#include "shim_names.h"

namespace {

HANDLE seenEvent = nullptr;

// A crash ends the process at once, as on a Windows machine without a
// debugger, instead of leaving it suspended for Wine's debugger.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 9);
  return EXCEPTION_EXECUTE_HANDLER;
}

BOOL WINAPI observer(DWORD) {
  SetEvent(seenEvent);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(endOnCrash);
  std::string stem = argv[1];
  HMODULE module = nullptr;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "load") == 0) {
      module = LoadLibraryA(argv[2]);
      if (!module) return 3;
    } else if (strcmp(argv[i], "call") == 0) {
      NativeMethod method =
          reinterpret_cast<NativeMethod>(reinterpret_cast<void*>(GetProcAddress(module, kExportName)));
      if (!method) return 4;
      if (method(nullptr, nullptr) == 0) return 5;
    } else if (strcmp(argv[i], "free") == 0) {
      if (!FreeLibrary(module)) return 6;
    } else {
      return 2;
    }
  }
  seenEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, (stem + ".seen").c_str());
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (stem + ".ready").c_str());
  if (!seenEvent || !ready) return 7;
  SetConsoleCtrlHandler(observer, TRUE);
  SetEvent(ready);
  for (;;) Sleep(INFINITE);
}
