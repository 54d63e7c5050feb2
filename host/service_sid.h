// The SID of a service's own, "NT SERVICE\<name>": S-1-5-80 followed by the
// five 32-bit little-endian words of the SHA-1 of the name in upper case,
// UTF-16LE. Windows derives it the same way on every machine, so a directory
// can be granted to the service before the service has ever run. No system
// call: tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

const uint32_t serviceSidAuthority = 5;  // SECURITY_NT_AUTHORITY
const uint32_t serviceSidFirstSubAuthority = 80;  // SECURITY_SERVICE_ID_BASE_RID
const size_t serviceSidHashWords = 5;

// The five sub-authorities after 80 of the service named `serviceName`. The
// name is ASCII (letters folded to upper case); false for an empty name, a
// byte above 0x7F, or a name longer than 256 characters, the longest a
// service name may be.
bool serviceSidSubAuthorities(const char* serviceName, uint32_t (&words)[serviceSidHashWords]);

// "S-1-5-80-w1-w2-w3-w4-w5" into `buffer`; false, with `buffer` empty, when
// the name is refused as above or the text does not fit `size` bytes.
bool formatServiceSid(const char* serviceName, char* buffer, size_t size);
