// The uninstaller's calls that give a directory its security: Wine keeps no
// DACL set this way (it reads back its own default), so a test program links
// a recording version of this file in its place and reads the descriptors
// that are passed, the moment they are passed.
#pragma once

#include <windows.h>

// Opens the directory to change its owner and DACL (never a link: the name
// itself is opened), sharing everything, so that the removal's own hold on
// it does not refuse it. INVALID_HANDLE_VALUE on failure, with the error.
HANDLE openDirectoryForSecurity(const char* path);
// SetKernelObjectSecurity, looked up at run time: the descriptor on the
// object alone, with nothing passed on to what the directory holds.
BOOL setDirectorySecurity(HANDLE directory, SECURITY_INFORMATION which, PSECURITY_DESCRIPTOR descriptor);
BOOL closeDirectoryForSecurity(HANDLE directory);
