// A SID of the process's own token. A file of its own, so that a program
// that asks nothing of its token (the console shim) does not import advapi32.
#pragma once

#include <windows.h>

#include <cstddef>

// The SID that the process's token names as its user (TokenUser) or as the
// default owner of what it creates (TokenOwner), copied into `sid` (`size`
// bytes; 68 hold any SID). False, with the system's error, when the token
// cannot be read, `which` is neither of the two, or the SID does not fit.
bool processTokenSid(TOKEN_INFORMATION_CLASS which, void* sid, size_t size);
