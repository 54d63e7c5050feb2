// The system's message text for a Windows error code.
#pragma once

#include <windows.h>

#include <cstddef>

// Fills `buffer` (cleared over its whole `size` first, always terminated) with
// the system message of `code` in the user's default language, as the system
// gives it (so with its CR LF), or "Unknown Error"; gives `buffer`.
char* systemErrorText(DWORD code, char* buffer, size_t size);
