// The PE checksum over a file held in memory.
#include "pe_checksum.h"

uint32_t peChecksum(const unsigned char* bytes, size_t size, size_t checksumAt) {
  uint64_t sum = 0;
  for (size_t i = 0; i < size; i += 2) {
    // The field's four bytes count as zero wherever the field lies.
    uint32_t low = (i >= checksumAt && i - checksumAt < 4) ? 0 : bytes[i];
    uint32_t high = 0;
    if (i + 1 < size && !(i + 1 >= checksumAt && i + 1 - checksumAt < 4)) high = bytes[i + 1];
    sum += low | high << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + size);
}
