// The running executable's own full path.
#pragma once

#include <windows.h>

// GetModuleFileNameA of the executable into a MAX_PATH buffer, always ended by
// a zero byte (Windows 2000 leaves a path that fills the buffer unterminated).
void ownModulePath(char (&path)[MAX_PATH]);
