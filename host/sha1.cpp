/*
 * Hashes the whole 64-byte blocks straight from the caller's memory, then one or two padded blocks
 * built on the stack. Both passes run through compressBlock on the same five-word state in message
 * order, because each block starts from the state the previous one left. Nothing is kept between
 * calls.
 */
#include "sha1.h"

#include <cstring>

namespace {

uint32_t rotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void compressBlock(uint32_t (&state)[5], const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // Computed before the shifts below, which overwrite the old `a` and `e` it needs.
    uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotateLeft(b, 30);
    b = a;
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void sha1(const uint8_t* bytes, size_t length, uint8_t (&digest)[sha1DigestBytes]) {
  uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  size_t whole = length - length % 64;
  for (size_t at = 0; at < whole; at += 64) compressBlock(state, bytes + at);
  // The rest, the bit 1, zeros, and the length in bits as a big-endian 64-bit number.
  uint8_t tail[128] = {};
  size_t rest = length - whole;
  // With no bytes left over the copy is skipped, so a null `bytes` of length 0 never reaches
  // memcpy.
  if (rest) memcpy(tail, bytes + whole, rest);
  tail[rest] = 0x80;
  // A rest of 55 bytes still fits one block (55 + 1 + 8 = 64); 56 needs a second.
  size_t tailLength = rest + 1 + 8 <= 64 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t at = 0; at < tailLength; at += 64) compressBlock(state, tail + at);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
}
