// Started by scripts/wine.sh run before each Wine test: it owns a window, so
// Wine's desktop process stays up between the test's windows, and it hosts the
// shell's own Program Manager DDE server, which the null graphics driver's
// desktop cannot host. Closing its window (WM_CLOSE) takes the server away.
#include <windows.h>

namespace {

LRESULT CALLBACK keeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  typedef BOOL(WINAPI * ShellDdeInit)(BOOL);
  HMODULE shell = LoadLibraryA("shell32.dll");
  ShellDdeInit init =
      shell ? reinterpret_cast<ShellDdeInit>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(188))))
            : nullptr;
  if (init) init(TRUE);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = keeperProc;
  wc.hInstance = instance;
  wc.lpszClassName = "UlvaneTestKeeper";
  RegisterClassA(&wc);
  CreateWindowA("UlvaneTestKeeper", "Ulvane test keeper", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                instance, nullptr);

  HANDLE ready = CreateFileA("C:\\ulvane-keeper.ready", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (init) init(FALSE);
  return 0;
}
