// Parameters of a server definition's parameter file ("key: value" lines, the
// syntax of splitKeyValueLine) that describe its administrative listener.
#pragma once

#include "host_text.h"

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
