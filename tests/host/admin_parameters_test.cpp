/*
 * Feeds lines of a parameter file through splitting and applying, checks how decimal numbers are
 * read, and drives sendAll and isNumericAddress. Each parameter test owns a Definition, whose line
 * method splits the text and applies the result to that object's own fields. The sending tests
 * pair sendAll with a peer that plays back a list of results and records what it was offered.
 */
#include "admin_parameters.h"

#include "settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The starting values, -1 and "localhost", differ from what the tests' lines try to set, so a line
// that was ignored or refused can be recognised by a field that did not change.
struct Definition {
  int adminPort = -1;
  char adminPassword[260] = {};
  char hostName[260] = "localhost";
  AdminParameterFields fields() {
    // The result points into this object, and each text buffer travels with its size, the limit
    // against which long values are refused.
    return {&adminPort, {adminPassword, sizeof adminPassword}, {hostName, sizeof hostName}};
  }
  // A line as a parameter file gives it.
  ParameterOutcome line(std::string text) {
    // The split gets a writable pointer, so text is taken by value and the caller's string stays
    // as it is.
    char* key = nullptr;
    char* value = nullptr;
    if (!splitKeyValueLine(&text[0], &key, &value)) return ParameterOutcome::Ignored;
    return applyAdminParameter(key, value, fields());
  }
};

TEST(ParameterLines, KeysInAnyCaseValuesTrimmed) {
  Definition d;
  EXPECT_EQ(ParameterOutcome::Applied, d.line("Admin.Port: 8123\r\n"));
  // Only the first colon separates; the one inside "s3cr:t" belongs to the value.
  EXPECT_EQ(ParameterOutcome::Applied, d.line("  ADMIN.PASSWORD:   s3cr:t  \n"));
  EXPECT_EQ(ParameterOutcome::Applied, d.line("server.address:127.0.0.1\n"));
  EXPECT_EQ(8123, d.adminPort);
  EXPECT_STREQ("s3cr:t", d.adminPassword);
  EXPECT_STREQ("127.0.0.1", d.hostName);
}

TEST(ParameterLines, UnusableLinesAreIgnored) {
  Definition d;
  // A blank before the colon, a comment mark after leading blanks, a missing colon and an unknown
  // key all give the same outcome.
  for (const char* text : {"admin.port : 1\n", "   # admin.port: 1\n", "; admin.port: 1\n", "admin.port 1\n",
                           "other: 1\n", "\n"})
    EXPECT_EQ(ParameterOutcome::Ignored, d.line(text)) << text;
  EXPECT_EQ(-1, d.adminPort);
}

TEST(ParameterLines, TextsThatDoNotFitAreRefused) {
  Definition d;
  // 259 characters and the zero fill the 260 bytes exactly; one more is refused.
  EXPECT_EQ(ParameterOutcome::Applied, d.line("admin.password:" + std::string(259, 'p') + "\n"));
  EXPECT_EQ(ParameterOutcome::ValueTooLong, d.line("admin.password:" + std::string(260, 'q') + "\n"));
  // Still the earlier value: a text that is too long is not stored cut short.
  EXPECT_EQ('p', d.adminPassword[0]);
  EXPECT_EQ(ParameterOutcome::ValueTooLong, d.line("server.address:" + std::string(300, 'h') + "\n"));
  EXPECT_STREQ("localhost", d.hostName);
}

TEST(ReadDecimal, AsTheCLibraryReadsIt) {
  // Reading skips leading white space, takes one sign and stops at the first character that is no
  // digit, so "0x10" and "- 5" give 0. Numbers out of range end at INT_MAX or INT_MIN.
  // "-2147483648" is in range, though its digits alone would overflow an int.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"8080", 8080},  {"  \t+42", 42},   {"-7", -7},         {"12ab", 12},
               {"abc", 0},      {"", 0},         {"- 5", 0},         {"0x10", 0},
               {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"-2147483648", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(c.value, readDecimal(c.text)) << c.text;
}

}  // namespace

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
    // Noted before the result is known, so failed calls are recorded as well.
    peer->offered.push_back(length);
    // Once the script is used up, the peer takes all it is offered.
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
  EXPECT_EQ((std::vector<size_t>{12, 9, 8}), peer.offered);
}

TEST(SendAll, AFailedOrEmptySendEndsIt) {
  // Zero must end the sending just as an error does, or a peer that takes nothing would keep the
  // loop going for ever. After "shut" a third call would have delivered "down\r\n".
  for (long failure : {0L, -1L}) {
    ScriptedPeer peer;
    peer.script = {4, failure, 100};
    sendAll(ScriptedPeer::send, &peer, "shutdown\r\n", 10);
    EXPECT_EQ("shut", peer.received);
    EXPECT_EQ(2u, peer.call);
  }
}

TEST(SendAll, NothingToSendSendsNothing) {
  ScriptedPeer peer;
  sendAll(ScriptedPeer::send, &peer, "", 0);
  // With a length of 0 the send function is not called even once.
  EXPECT_EQ(0u, peer.call);
}

TEST(IsNumericAddress, DigitsAndDotsOnly) {
  struct Case {
    const char* text;
    bool numeric;
  } cases[] = {{"127.0.0.1", true}, {"", true},           {"...", true},        {"10", true},
               {"localhost", false}, {"127.0.0.1 ", false}, {"::1", false},       {"1.2.3.4a", false},
               {"-1", false}};
  for (const Case& c : cases) EXPECT_EQ(c.numeric, isNumericAddress(c.text)) << c.text;
}

}  // namespace
