// Entry of UlvaneUninstall: the registered messages, the window class, the
// hidden window, its procedure and the message loop.
#include "uninstaller_window.h"

#include "command_line.h"
#include "uninstall_worker.h"

const UINT startMessage = RegisterWindowMessageA("PernhaltUlvaneUnInstallationStart");
const UINT doneMessage = RegisterWindowMessageA("PernhaltUlvaneUnInstallationDone");

namespace {

const char windowClassName[] = "BrevantiumUlvaneUnInstallerWindow";
const char windowTitle[] = "Ulvane Installer";

void registerWindowClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = uninstallerWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = windowClassName;
  RegisterClassA(&windowClass);
}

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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR arguments, int) {
  takeArguments(arguments);
  // For deployment tools: the whole removal with no window and no box, the
  // outcome in the exit code.
  if (asksForSilentRun(arguments)) return runSilentRemoval();

  if (!previousInstance) registerWindowClass(instance);

  // WM_CREATE posts startMessage, which drives everything else.
  HWND window = CreateWindowExA(0, windowClassName, windowTitle, WS_OVERLAPPEDWINDOW, 0, 0, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) {
    // Nothing would ever post the quit message, so the loop would wait for
    // ever. Nothing has been touched: end quietly.
    UnregisterClassA(windowClassName, instance);
    return 0;
  }
  ShowWindow(window, SW_HIDE);

  MSG message = {};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  // Fails while the window still exists, which is the usual case.
  UnregisterClassA(windowClassName, instance);
  return static_cast<int>(message.wParam);
}
