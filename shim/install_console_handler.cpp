// The library's one native method, pernhalt.tools.WindowsServiceHandler's
// InstallServiceConsoleHandler, exported at ordinal 1 under the one name the
// JVM of each flavour looks for: the 32-bit library under its stdcall-decorated
// name (UlvaneServiceConsoleHandler.def), the 64-bit one, where x86_64 has no
// stdcall decoration, under the plain name (UlvaneServiceConsoleHandler64.def).
#include <windows.h>

#include "console_event_handler.h"
#include "jni_types.h"
#include "windows_process.h"

namespace {

// The handler is code of this library, so the library must never be unmapped
// while the handler is registered: the library never removes its handler, and a
// JVM that unloads it (or a FreeLibrary by anyone else) would leave Windows
// calling into freed memory at the next console event. So once the handler is
// registered the library takes one more reference on itself, which is never
// released, and stays loaded until the process ends. The reference is taken
// with LoadLibraryA on the library's own path, found from the address of its
// own code, since module pinning is not available on Windows 2000 and the
// library keeps no state to remember its handle in. A failure here is not
// reported: the registration's result is what the caller gets.
void keepLibraryLoaded() {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(reinterpret_cast<const void*>(&consoleEventHandler), &region, sizeof region) == 0) return;
  char path[MAX_PATH];
  if (modulePath(static_cast<HMODULE>(region.AllocationBase), path, sizeof path)) LoadLibraryA(path);
}

}  // namespace

// Both JNI arguments are ignored and never dereferenced, so the method works
// whether the Java class declares it static or not, and with null arguments.
extern "C" jint JNICALL Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler(JNIEnv*,
                                                                                               jclass) {
  BOOL added = SetConsoleCtrlHandler(consoleEventHandler, TRUE);
  if (added) keepLibraryLoaded();
  return added;
}
