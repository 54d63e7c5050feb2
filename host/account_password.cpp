#include "account_password.h"

#include <windows.h>

#include <cstdio>

void clearSecret(char* buffer, size_t size) {
  volatile char* p = buffer;
  while (size--) *p++ = '\0';
}

bool readAccountPassword(const char* account, char* buffer, size_t size) {
  clearSecret(buffer, size);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!input || input == INVALID_HANDLE_VALUE || size < 2) return false;
  DWORD mode = 0;
  bool console = GetConsoleMode(input, &mode) != 0;
  if (console) {
    printf("Password of %s: ", account);
    fflush(stdout);
    SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  }
  // A byte at a time, so that nothing after the line is taken from the input.
  size_t length = 0;
  bool fits = true;
  for (;;) {
    char c;
    DWORD read = 0;
    if (!ReadFile(input, &c, 1, &read, nullptr) || read == 0 || c == '\n') break;
    if (length + 1 < size)
      buffer[length++] = c;
    else
      fits = false;
  }
  if (console) {
    SetConsoleMode(input, mode);
    fputs("\n", stdout);
  }
  if (length && buffer[length - 1] == '\r') buffer[--length] = '\0';
  if (!fits || length == 0) {
    clearSecret(buffer, size);
    return false;
  }
  return true;
}
