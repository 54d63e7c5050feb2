// Which Windows the host runs on, as the system reports it to this program.
#pragma once

#include <cstdint>

// GetVersionExA's major version: 5 for Windows 2000, XP and Server 2003, 6
// from Vista on, 10 for Windows 10 and 11 (to a program that does not declare
// itself meant for them, 6.2). 0 when it cannot be had.
uint32_t windowsMajorVersion();

// Major and minor version as major * 100 + minor: 500 for Windows 2000, 501
// for XP, 600 for Vista, 601 for 7 and Server 2008 R2, 602 for 8 and Server
// 2012. 0 when it cannot be had.
uint32_t windowsVersionNumber();

// Whether the Windows is `major`.`minor` or later (false when the version
// cannot be had).
bool windowsVersionAtLeast(uint32_t major, uint32_t minor);
