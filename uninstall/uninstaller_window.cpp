// The hidden window's procedure: confirmation, the start of the worker and the
// end of the message loop.
#include "uninstaller.h"

namespace {

void confirmAndStart(HWND window) {
  if (MessageBoxA(window, "Un-install Ulvane?", "Confirm Uninstallation", MB_YESNO) != IDYES) {
    PostQuitMessage(0);
    return;
  }
  HANDLE worker = CreateThread(nullptr, 0, uninstallWorker, window, 0, nullptr);
  if (!worker) {
    // No worker, so nobody would end the loop; nothing has been removed.
    PostQuitMessage(0);
    return;
  }
  // Nobody waits for the worker; it ends the program by a posted message.
  CloseHandle(worker);
}

}  // namespace

LRESULT CALLBACK uninstallerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    PostMessageA(window, startMessage, 0, 0);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == startMessage) {
    confirmAndStart(window);
    return 0;
  }
  if (message == doneMessage) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
