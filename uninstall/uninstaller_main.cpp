// Entry of UlvaneUninstall: the registered messages, the window class, the
// hidden window and the message loop.
#include "uninstaller.h"

const UINT startMessage = RegisterWindowMessageA("PernhaltUlvaneUnInstallationStart");
const UINT doneMessage = RegisterWindowMessageA("PernhaltUlvaneUnInstallationDone");

const char uninstallerWindowClass[] = "BrevantiumUlvaneUnInstallerWindow";
const char uninstallerWindowTitle[] = "Ulvane Installer";

namespace {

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
  windowClass.lpszClassName = uninstallerWindowClass;
  RegisterClassA(&windowClass);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR, int) {
  if (!previousInstance) registerWindowClass(instance);

  // WM_CREATE posts startMessage, which drives everything else.
  HWND window = CreateWindowExA(0, uninstallerWindowClass, uninstallerWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) {
    // Nothing would ever post the quit message, so the loop would wait for
    // ever. Nothing has been touched: end quietly.
    UnregisterClassA(uninstallerWindowClass, instance);
    return 0;
  }
  ShowWindow(window, SW_HIDE);

  MSG message = {};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  // Fails while the window still exists, which is the usual case.
  UnregisterClassA(uninstallerWindowClass, instance);
  return static_cast<int>(message.wParam);
}
