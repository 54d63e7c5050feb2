// The security descriptor of the Java process's output pipe, laid out byte by
// byte as Windows reads a self-relative one, so that its layout needs no
// system call and is tested natively (the thin code that gives it to the pipe
// is output_pipe_security.h).
//
// The pipe is the host's alone: no owner or group of its own (the pipe takes
// the host's), and a protected DACL (nothing inherited, no entry passed on)
// of, in this order,
//  - NETWORK (S-1-5-2) denied everything, so that no remote client opens it
//    where the pipe cannot refuse one itself (before Vista);
//  - the host's token user, full access;
//  - SYSTEM (S-1-5-18), full access; left out when the user is SYSTEM.
// Nobody else, Everyone and the local users included, can open it: none can
// take the pipe's one instance before the host's own open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pipe_descriptor {
// SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_SELF_RELATIVE.
const uint16_t control = 0x0004 | 0x1000 | 0x8000;
// FILE_ALL_ACCESS: what the user and SYSTEM may do, and the network may not.
const uint32_t fullAccess = 0x001F01FF;
const uint8_t accessAllowed = 0, accessDenied = 1;
// The largest SID: 8 bytes and 15 subauthorities of 4.
const size_t maxSidBytes = 8 + 15 * 4;
// The header (20), the ACL's header (8) and three entries, each 8 bytes and
// its SID: NETWORK's and SYSTEM's of 12 bytes, the user's of at most 68.
const size_t maxBytes = 20 + 8 + (8 + 12) + (8 + maxSidBytes) + (8 + 12);
}  // namespace pipe_descriptor

// The length of the SID at `sid`, of which `available` bytes may be read,
// when it is well formed (revision 1, at most 15 subauthorities, all of it
// within those bytes); 0 otherwise.
size_t sidLength(const unsigned char* sid, size_t available);

// Writes the descriptor for the token user `userSid` (of which `available`
// bytes may be read) into `buffer`; gives its length, or 0 with `buffer` left
// as it was when the SID is not well formed or the descriptor does not fit in
// `size` bytes.
size_t buildPipeDescriptor(const unsigned char* userSid, size_t available, unsigned char* buffer, size_t size);
