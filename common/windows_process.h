// What the programs ask Windows about their own process: a module's path,
// an environment variable and the text of an error code.
#pragma once

#include <windows.h>

#include <cstddef>

// GetModuleFileNameA of `module` (null: the executable) into `path`, always
// terminated (Windows 2000 leaves a path that fills the buffer unterminated).
// False when the path was cut short or could not be had; `path` then holds
// what fitted.
bool modulePath(HMODULE module, char* path, size_t size);

enum class EnvironmentRead { Missing, Read, TooLong };

// The variable `name` into `value` (terminated). Missing (value empty) when it
// is not set; TooLong (value empty) when it does not fit `size` bytes. When
// `length` is given it receives the value's length in characters, also for
// TooLong.
EnvironmentRead readEnvironmentVariable(const char* name, char* value, size_t size, size_t* length);

// Fills `buffer` (cleared over its whole `size` first, always terminated) with
// the system message of `code` in the user's default language, as the system
// gives it (so with its CR LF), or "Unknown Error"; gives `buffer`.
char* systemErrorText(DWORD code, char* buffer, size_t size);
