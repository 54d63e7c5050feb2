// The program that a service's registered binary path starts: the host
// compares it with itself before it changes or removes a registration, the
// uninstaller with its installation directory. No system call.
#pragma once

#include <cstddef>

// The program that a service's registered binary path starts, quotes removed:
// a path that opens with a double quote ends at the closing one, and what
// follows (the arguments) is ignored; an unquoted path is taken whole. Leading
// blanks are skipped. False, with `program` empty, for an empty path, a quote
// that is never closed, or a program that does not fit `size` bytes.
bool registeredProgramPath(const char* binaryPath, char* program, size_t size);

