// A program that shows a top-level window and then never reads a message, as
// a hung program does: every message sent to its window waits for ever.
//   hung_window.exe [caption]
#include <windows.h>

int main(int argc, char** argv) {
  const char* caption = argc > 1 ? argv[1] : "Ulvane hung window";
  HWND window = CreateWindowExA(0, "STATIC", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window) return 2;
  Sleep(INFINITE);
  return 0;
}
