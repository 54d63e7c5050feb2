// The text of a Windows error code, apart from the other process questions so
// that a program that never asks for one does not import the message functions.
#pragma once

#include <windows.h>

#include <cstddef>

// Fills `buffer` (cleared over its whole `size` first, always terminated) with
// the system message of `code` in the user's default language, as the system
// gives it (so with its CR LF, and an insert such as "%1" left as it stands),
// or "Unknown Error"; gives `buffer`.
char* systemErrorText(DWORD code, char* buffer, size_t size);
