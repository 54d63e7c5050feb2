// What the programs ask Windows about their own process: a module's path, an
// environment variable, whether it runs on 64-bit Windows.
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

// True when this 32-bit program runs on 64-bit Windows (IsWow64Process, where
// the system has it: Windows 2000 does not).
bool runsOn64BitWindows();
