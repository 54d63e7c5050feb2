/*
 * Checks how sendAll copes with a send function that takes less than it is offered, and which
 * texts isNumericAddress accepts. sendAll receives ScriptedPeer::send as a function and the peer
 * as its context. The peer answers from its script and notes each call, so the tests read the
 * course of the sending from its fields afterwards.
 */
#include "admin_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A peer that takes at most a given number of bytes per send, following a
// script of results.
struct ScriptedPeer {
  std::vector<long> script;  // bytes to take per call; 0 or less is returned as is
  size_t call = 0;
  std::string received;
  std::vector<size_t> offered;

  static long send(void* context, const char* data, size_t length) {
    ScriptedPeer* peer = static_cast<ScriptedPeer*>(context);
    peer->offered.push_back(length);
    long take = peer->call < peer->script.size() ? peer->script[peer->call] : static_cast<long>(length);
    ++peer->call;
    if (take <= 0) return take;
    if (static_cast<size_t>(take) > length) take = static_cast<long>(length);
    peer->received.append(data, static_cast<size_t>(take));
    return take;
  }
};

TEST(SendAll, PartialSendsContinueAtTheFirstUnsentByte) {
  ScriptedPeer peer;
  peer.script = {3, 1, 100};
  sendAll(ScriptedPeer::send, &peer, "PWD=secret\r\n", 12);
  EXPECT_EQ("PWD=secret\r\n", peer.received);
  // 12 bytes less 3 leaves 9, less 1 leaves 8; the scripted 100 is cut to those 8.
  EXPECT_EQ((std::vector<size_t>{12, 9, 8}), peer.offered);
}

TEST(SendAll, AFailedOrEmptySendEndsIt) {
  for (long failure : {0L, -1L}) {
    ScriptedPeer peer;
    peer.script = {4, failure, 100};
    sendAll(ScriptedPeer::send, &peer, "shutdown\r\n", 10);
    EXPECT_EQ("shut", peer.received);
    // Two calls: the third entry stays unused, so a failure is not retried.
    EXPECT_EQ(2u, peer.call);
  }
}

TEST(SendAll, NothingToSendSendsNothing) {
  ScriptedPeer peer;
  sendAll(ScriptedPeer::send, &peer, "", 0);
  EXPECT_EQ(0u, peer.call);
}

TEST(IsNumericAddress, DigitsAndDotsOnly) {
  struct Case {
    const char* text;
    bool numeric;
  } cases[] = {{"127.0.0.1", true}, {"", true},           {"...", true},        {"10", true},
               {"localhost", false}, {"127.0.0.1 ", false}, {"::1", false},       {"1.2.3.4a", false},
               {"-1", false}};
  // Only the characters are judged, not the form, which is why "" and "..." pass.
  for (const Case& c : cases) EXPECT_EQ(c.numeric, isNumericAddress(c.text)) << c.text;
}

}  // namespace
