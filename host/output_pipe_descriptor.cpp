#include "output_pipe_descriptor.h"

#include <cstring>

namespace {

const unsigned char networkSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 2, 0, 0, 0};
const unsigned char systemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
const size_t headerBytes = 20, aclHeaderBytes = 8, aceHeaderBytes = 8;
// ACL_REVISION; a self-relative descriptor's own revision is 1.
const unsigned char aclRevision = 2, descriptorRevision = 1;

void put16(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* p, uint32_t value) {
  put16(p, value);
  put16(p + 2, value >> 16);
}

// One entry at `p`, not inherited and passed on to nothing (flags 0); gives
// its length.
size_t putAce(unsigned char* p, uint8_t type, uint32_t mask, const unsigned char* sid, size_t sidBytes) {
  size_t length = aceHeaderBytes + sidBytes;
  p[0] = type;
  p[1] = 0;
  put16(p + 2, static_cast<uint32_t>(length));
  put32(p + 4, mask);
  memcpy(p + aceHeaderBytes, sid, sidBytes);
  return length;
}

}  // namespace

size_t sidLength(const unsigned char* sid, size_t available) {
  if (!sid || available < 8 || sid[0] != 1 || sid[1] > 15) return 0;
  size_t length = 8 + 4 * static_cast<size_t>(sid[1]);
  return length <= available ? length : 0;
}

size_t buildPipeDescriptor(const unsigned char* userSid, size_t available, unsigned char* buffer, size_t size) {
  size_t userBytes = sidLength(userSid, available);
  if (!userBytes) return 0;
  // A host run as SYSTEM needs one entry for it.
  bool userIsSystem = userBytes == sizeof systemSid && memcmp(userSid, systemSid, userBytes) == 0;
  size_t aclBytes = aclHeaderBytes + aceHeaderBytes + sizeof networkSid + aceHeaderBytes + userBytes +
                    (userIsSystem ? 0 : aceHeaderBytes + sizeof systemSid);
  size_t total = headerBytes + aclBytes;
  if (!buffer || total > size) return 0;

  memset(buffer, 0, total);
  buffer[0] = descriptorRevision;
  put16(buffer + 2, pipe_descriptor::control);
  // Owner, group and SACL: none (offset 0); the DACL follows the header.
  put32(buffer + 16, headerBytes);

  unsigned char* acl = buffer + headerBytes;
  acl[0] = aclRevision;
  put16(acl + 2, static_cast<uint32_t>(aclBytes));
  put16(acl + 4, userIsSystem ? 2 : 3);
  // Denials come first, as Windows checks the entries in order.
  unsigned char* ace = acl + aclHeaderBytes;
  ace += putAce(ace, pipe_descriptor::accessDenied, pipe_descriptor::fullAccess, networkSid, sizeof networkSid);
  ace += putAce(ace, pipe_descriptor::accessAllowed, pipe_descriptor::fullAccess, userSid, userBytes);
  if (!userIsSystem)
    putAce(ace, pipe_descriptor::accessAllowed, pipe_descriptor::fullAccess, systemSid, sizeof systemSid);
  return total;
}
