// The administrative listener of a server definition: the parameters of its
// parameter file ("key: value" lines, the syntax of splitKeyValueLine) and the
// system-call-free pieces of the stop exchange with it. Tested natively.
#pragma once

#include "settings.h"

#include <cstddef>

struct AdminParameterFields {
  int* adminPort;
  TextField adminPassword;
  TextField hostName;
};

enum class ParameterOutcome { Ignored, Applied, ValueTooLong };

// "admin.port" (decimal, see readDecimal), "admin.password" and
// "server.address", in any letter case; other keys are ignored. A text that
// would not fit its field leaves the field unchanged and gives ValueTooLong.
ParameterOutcome applyAdminParameter(const char* key, const char* value, const AdminParameterFields& fields);

// A decimal integer as the C library's atoi reads it: leading blanks, an
// optional sign, digits up to the first other character; no digits give 0.
// Values beyond the range of int are held at its limits.
int readDecimal(const char* text);

// Sends `length` bytes of `data` through `context`; gives the count sent, or
// 0 or less on failure (as a socket's send does).
typedef long (*SendFunction)(void* context, const char* data, size_t length);

// Sends the bytes completely: each call starts at the first byte not yet sent;
// a send that gives 0 or less ends it.
void sendAll(SendFunction send, void* context, const char* data, size_t length);

// True when the text holds only decimal digits and dots (the empty text too):
// such a host is looked up by its IPv4 address, any other by its name.
bool isNumericAddress(const char* text);
