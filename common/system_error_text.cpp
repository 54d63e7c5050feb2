#include "system_error_text.h"

#include <cstring>

char* systemErrorText(DWORD code, char* buffer, size_t size) {
  if (size == 0) return buffer;
  memset(buffer, 0, size);
  char* text = nullptr;
  // Without IGNORE_INSERTS a text that has an insert (193, "%1 is not a valid
  // Win32 application") fails for want of arguments.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0x0400 /* LANG_USER_DEFAULT */, reinterpret_cast<char*>(&text), 0,
                                nullptr);
  strncpy(buffer, length != 0 && text ? text : "Unknown Error", size - 1);
  if (text) LocalFree(text);
  return buffer;
}
