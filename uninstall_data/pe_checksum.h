// The CheckSum field of a PE optional header, as the loader's image check and
// signing tools compute it. No system call: it reads the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of the `size` bytes of a PE file whose CheckSum field lies at
// `checksumAt`: the 16-bit little-endian words summed with their carries
// folded back in, the field itself left out (read as zero), a last odd byte
// taken as a word of its own, then the file's size added.
uint32_t peChecksum(const unsigned char* bytes, size_t size, size_t checksumAt);
