// Calls a function as a 32-bit stdcall caller does and measures how many bytes
// of arguments the callee took off the stack: a stdcall routine removes all of
// them, a cdecl one none. The caller's stack is put back either way, so a
// wrong convention shows as a number instead of a crash.
#pragma once

#include <windows.h>

struct StdcallResult {
  DWORD value;         // EAX on return
  DWORD bytesRemoved;  // argument bytes the callee popped
};

StdcallResult callStdcall(const void* function, const DWORD* arguments, DWORD count);
