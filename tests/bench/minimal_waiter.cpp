// The smallest honest Win32 program that waits on a handle: the baseline for the
// host's memory figure.
#include <windows.h>

int main() {
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(never, INFINITE);
  return 0;
}
