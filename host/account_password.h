// The password of the service's account, read from standard input for
// "-install" and "-update": never from the settings file, never kept.
#pragma once

#include <cstddef>

// One line of standard input into `buffer` (its line end removed): from a
// console with the prompt "Password of <account>: " and without echo; from
// a pipe or file as it comes. False, with `buffer` cleared, when nothing was
// read, the line is empty or does not fit.
bool readAccountPassword(const char* account, char* buffer, size_t size);

// Overwrites the `size` bytes of a secret in a way the compiler keeps.
void clearSecret(char* buffer, size_t size);
