#include "service_sid.h"

#include "sha1.h"

#include <cstdio>

namespace {

const size_t longestServiceName = 256;

}  // namespace

bool serviceSidSubAuthorities(const char* serviceName, uint32_t (&words)[serviceSidHashWords]) {
  uint8_t utf16[longestServiceName * 2];
  size_t length = 0;
  for (const char* c = serviceName; *c; ++c) {
    unsigned char byte = static_cast<unsigned char>(*c);
    if (byte > 0x7F || length == longestServiceName) return false;
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
    utf16[2 * length] = byte;
    utf16[2 * length + 1] = 0;
    ++length;
  }
  if (length == 0) return false;
  uint8_t digest[sha1DigestBytes];
  sha1(utf16, 2 * length, digest);
  for (size_t i = 0; i < serviceSidHashWords; ++i)
    words[i] = static_cast<uint32_t>(digest[4 * i]) | static_cast<uint32_t>(digest[4 * i + 1]) << 8 |
               static_cast<uint32_t>(digest[4 * i + 2]) << 16 | static_cast<uint32_t>(digest[4 * i + 3]) << 24;
  return true;
}

bool formatServiceSid(const char* serviceName, char* buffer, size_t size) {
  uint32_t w[serviceSidHashWords];
  if (size) buffer[0] = '\0';
  if (!serviceSidSubAuthorities(serviceName, w)) return false;
  int n = snprintf(buffer, size, "S-1-%u-%u-%u-%u-%u-%u-%u", static_cast<unsigned>(serviceSidAuthority),
                   static_cast<unsigned>(serviceSidFirstSubAuthority), static_cast<unsigned>(w[0]),
                   static_cast<unsigned>(w[1]), static_cast<unsigned>(w[2]), static_cast<unsigned>(w[3]),
                   static_cast<unsigned>(w[4]));
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size) buffer[0] = '\0';
    return false;
  }
  return true;
}
