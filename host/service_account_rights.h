// What a service account other than LocalSystem is given by "-install" and
// "-update": "Log on as a service" for a user or group managed account, and
// Modify on the log directory (inherited by what it holds) for the service's
// own SID or, before Vista, the account. Each prints its line on standard
// output; false when it could not be given (the line then says how to give
// it by hand).
#pragma once

#include "registration_plan.h"

bool grantServiceLogonRight(const RegistrationPlan& plan);

// Creates the log directory when it is missing (for every account), then,
// for an account other than LocalSystem, grants it.
bool prepareLogDirectory(const RegistrationPlan& plan);

// FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE:
// the Modify of the Security tab.
const DWORD modifyAccess = 0x1301BF;
