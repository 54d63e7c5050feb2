#include "output_pipe_descriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// S-1-5-21-1-2-3-1001, a local user.
const Bytes userSid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xE9, 3, 0, 0};
const Bytes systemSid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes build(const Bytes& sid, size_t size = pipe_descriptor::maxBytes) {
  Bytes buffer(size, 0xCC);
  size_t length = buildPipeDescriptor(sid.data(), sid.size(), buffer.data(), buffer.size());
  buffer.resize(length);
  return buffer;
}

// The descriptor as Windows documents a self-relative one, written out by
// hand: revision 1, control 0x9004 (self-relative, DACL present and
// protected), no owner, group or SACL, the DACL at 20.
const Bytes header = {1, 0, 0x04, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};
// Type, flags 0 (nothing inherited or passed on), size, FILE_ALL_ACCESS.
const Bytes denyNetwork = {1, 0, 20, 0, 0xFF, 0x01, 0x1F, 0x00, 1, 1, 0, 0, 0, 0, 0, 5, 2, 0, 0, 0};
const Bytes allowSystem = {0, 0, 20, 0, 0xFF, 0x01, 0x1F, 0x00, 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
const Bytes allowUser = concat({{0, 0, 36, 0, 0xFF, 0x01, 0x1F, 0x00}, userSid});

TEST(PipeDescriptor, TheNetworkIsDeniedThenTheUserAndSystemHaveFullAccessAndNothingIsInherited) {
  // ACL revision 2, size 8 + 20 + 36 + 20 = 84, three entries.
  Bytes expected = concat({header, {2, 0, 84, 0, 3, 0, 0, 0}, denyNetwork, allowUser, allowSystem});
  EXPECT_EQ(expected, build(userSid));
  EXPECT_EQ(0x1F01FFu, pipe_descriptor::fullAccess);
  EXPECT_EQ(0x9004u, pipe_descriptor::control);
}

TEST(PipeDescriptor, AHostRunAsSystemHasOneEntryForIt) {
  Bytes expected = concat({header, {2, 0, 48, 0, 2, 0, 0, 0}, denyNetwork, allowSystem});
  EXPECT_EQ(expected, build(systemSid));
}

// Only the SID's own bytes are taken, however many more may be read.
TEST(PipeDescriptor, TheSidEndsWhereItsSubauthoritiesEnd) {
  Bytes longer = concat({userSid, {0xAA, 0xBB, 0xCC, 0xDD}});
  EXPECT_EQ(build(userSid), build(longer));
  EXPECT_EQ(userSid.size(), sidLength(longer.data(), longer.size()));
}

TEST(PipeDescriptor, AMalformedSidGivesNoDescriptorAndLeavesTheBufferAsItWas) {
  struct Case {
    const char* what;
    Bytes sid;
  } cases[] = {
      {"empty", {}},
      {"shorter than its header", {1, 1, 0, 0, 0, 0, 0}},
      {"revision 2", {2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
      {"16 subauthorities", concat({{1, 16, 0, 0, 0, 0, 0, 5}, Bytes(64, 1)})},
      {"a subauthority cut", {1, 2, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    Bytes buffer(pipe_descriptor::maxBytes, 0xCC);
    EXPECT_EQ(0u, sidLength(c.sid.data(), c.sid.size())) << c.what;
    EXPECT_EQ(0u, buildPipeDescriptor(c.sid.data(), c.sid.size(), buffer.data(), buffer.size())) << c.what;
    EXPECT_EQ(Bytes(pipe_descriptor::maxBytes, 0xCC), buffer) << c.what;
  }
  unsigned char buffer[4] = {};
  EXPECT_EQ(0u, buildPipeDescriptor(nullptr, 12, buffer, sizeof buffer));
  EXPECT_EQ(0u, buildPipeDescriptor(systemSid.data(), systemSid.size(), nullptr, 100));
}

TEST(PipeDescriptor, ADescriptorThatDoesNotFitIsNotWrittenCut) {
  const size_t length = build(userSid).size();
  ASSERT_EQ(104u, length);
  EXPECT_EQ(length, build(userSid, length).size());
  Bytes buffer(length - 1, 0xCC);
  EXPECT_EQ(0u, buildPipeDescriptor(userSid.data(), userSid.size(), buffer.data(), buffer.size()));
  EXPECT_EQ(Bytes(length - 1, 0xCC), buffer);
}

// The largest SID that a token can hold fits the room the host keeps.
TEST(PipeDescriptor, TheLargestSidFitsTheHostsRoom) {
  Bytes largest = concat({{1, 15, 0, 0, 0, 0, 0, 5}, Bytes(60, 7)});
  ASSERT_EQ(pipe_descriptor::maxSidBytes, sidLength(largest.data(), largest.size()));
  EXPECT_EQ(pipe_descriptor::maxBytes, build(largest).size());
}

}  // namespace
