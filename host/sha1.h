// SHA-1 of a byte string: what Windows derives a service's own SID from. No
// system call, so it builds and is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t sha1DigestBytes = 20;

// The 20-byte digest of the `length` bytes at `bytes`, into `digest`.
void sha1(const uint8_t* bytes, size_t length, uint8_t (&digest)[sha1DigestBytes]);
