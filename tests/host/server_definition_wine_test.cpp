// The server definitions: the base class's parameter files and its
// administrative stop exchange against a real listener on 127.0.0.1, and the
// server manager's stop byte.
#include <winsock2.h>

#include "host_context.h"
#include "server_definition.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace ulvane_test;

namespace {

// How the listener's one connection goes: each complete line gets a line
// back; the connection is closed as soon as the first line is in; or the
// peer says nothing and reads until the other end closes.
enum class Peer { Answers, ClosesAfterTheFirstLine, SaysNothing };

// One connection on 127.0.0.1: records every byte the peer sends.
class Listener {
 public:
  Listener(unsigned short wantedPort, Peer peer) : peer_(peer) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 0), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons(wantedPort);
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(socket_, 1) == 0;
    int length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (bound_) thread_ = CreateThread(nullptr, 0, serve, this, 0, nullptr);
  }
  ~Listener() {
    closesocket(socket_);
    if (thread_) {
      WaitForSingleObject(thread_, 5000);
      CloseHandle(thread_);
    }
    WSACleanup();
  }
  bool bound() const { return bound_; }
  // The bytes received, once the peer has closed its connection.
  std::string received(DWORD timeoutMs) {
    if (!thread_ || WaitForSingleObject(thread_, timeoutMs) != WAIT_OBJECT_0) return "<still open>";
    return received_;
  }
  unsigned short port = 0;

 private:
  static DWORD WINAPI serve(LPVOID self) {
    static_cast<Listener*>(self)->serveOne();
    return 0;
  }
  void serveOne() {
    SOCKET peer = accept(socket_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) return;
    size_t answered = 0;
    char buffer[600];
    for (;;) {
      int got = recv(peer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<size_t>(got));
      size_t lines = 0;
      for (size_t at = 0; (at = received_.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
      if (peer_ == Peer::ClosesAfterTheFirstLine && lines >= 1) break;
      if (peer_ == Peer::SaysNothing) continue;
      for (; answered < lines; ++answered) send(peer, "OK\r\n", 4, 0);
    }
    closesocket(peer);
  }
  Peer peer_;
  bool bound_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  HANDLE thread_ = nullptr;
  std::string received_;
};

std::string parameterFile(const std::string& lines) {
  std::string path = freshDirectory("parameters") + "\\server.parameters";
  EXPECT_TRUE(writeFile(path, lines));
  return path;
}

TEST(ParameterFile, KeysValuesCommentsAndPieces) {
  ServerDefinition definition(hostContext);
  EXPECT_EQ(-1, definition.adminPort);
  EXPECT_STREQ("localhost", definition.hostName);
  // The path's text ends in a comment line without a line end: "comment: " is 9 characters and the
  // c's are 502, together 511, so "admin.port: 9100" starts exactly at the next piece.
  std::string path = parameterFile(
      "  Admin.Port: 8123\r\n"
      "admin.password :ignored\r\n"
      "ADMIN.PASSWORD:   s3cr:t  \r\n"
      "   # server.address: 10.0.0.1\r\n"
      "; admin.port: 1\r\n"
      "no colon here\r\n"
      "other.key: value\r\n"
      "\r\n"
      "server.address:127.0.0.1\r\n" +
      // 511 characters a piece: the second piece is a line of its own.
      ("comment: " + std::string(511 - 9, 'c')) + "admin.port: 9100\r\n");
  EXPECT_TRUE(definition.setParameter("CONFIG", path.c_str()));
  EXPECT_EQ(path, definition.configPath);
  // Not the 8123 of the first line: the second piece was taken as a setting, and the later value
  // wins.
  EXPECT_EQ(9100, definition.adminPort);
  EXPECT_STREQ("s3cr:t", definition.adminPassword);
  EXPECT_STREQ("127.0.0.1", definition.hostName);
}

TEST(ParameterFile, OtherParametersAndFailures) {
  ServerDefinition definition(hostContext);
  EXPECT_TRUE(definition.setParameter("HomeDir", "D:\\server home"));
  EXPECT_STREQ("D:\\server home", definition.serverHomeDirectory);
  EXPECT_TRUE(definition.setParameter("host", "admin.example"));
  EXPECT_STREQ("admin.example", definition.hostName);
  // An unknown parameter name counts as success; the failures are a file that cannot be opened and
  // a value too long for its field, which leaves the earlier host name in place.
  EXPECT_TRUE(definition.setParameter("unknown", "x"));
  EXPECT_FALSE(definition.setParameter("config", "C:\\no such\\file.parameters"));
  EXPECT_FALSE(definition.setParameter("host", std::string(300, 'h').c_str()));
  EXPECT_STREQ("admin.example", definition.hostName);

  EXPECT_TRUE(definition.setParameter("config", parameterFile("admin.port: none\nadmin.password: " +
                                                              std::string(300, 'p') + "\n")
                                                    .c_str()));
  // A port that is not a number gives 0, not the -1 the definition starts with, and the file as a
  // whole is still accepted.
  EXPECT_EQ(0, definition.adminPort);
  EXPECT_STREQ("", definition.adminPassword) << "a password that does not fit is refused, not cut";
}

TEST(AdministrativeStop, SendsThePasswordThenShutdown) {
  Listener listener(0, Peer::Answers);
  ASSERT_TRUE(listener.bound());
  ServerDefinition definition(hostContext);
  ASSERT_TRUE(definition.setParameter(
      "config", parameterFile("admin.port: " + std::to_string(listener.port) +
                              "\nadmin.password: s3cret\nserver.address: 127.0.0.1\n")
                    .c_str()));
  EXPECT_TRUE(definition.stopServer());
  EXPECT_EQ("PWD=s3cret\r\nshutdown\r\n", listener.received(5000));
}

TEST(AdministrativeStop, LooksLocalhostUpByName) {
  Listener listener(0, Peer::Answers);
  ASSERT_TRUE(listener.bound());
  ServerDefinition definition(hostContext);
  definition.adminPort = listener.port;
  EXPECT_TRUE(definition.stopServer());
  EXPECT_EQ("PWD=\r\nshutdown\r\n", listener.received(5000));
}

TEST(AdministrativeStop, APeerThatClosesWithoutAnsweringStillGivesTrue) {
  Listener listener(0, Peer::ClosesAfterTheFirstLine);
  ASSERT_TRUE(listener.bound());
  ServerDefinition definition(hostContext);
  definition.adminPort = listener.port;
  strcpy(definition.hostName, "127.0.0.1");
  strcpy(definition.adminPassword, "pw");
  EXPECT_TRUE(definition.stopServer());
  EXPECT_EQ("PWD=pw\r\n", listener.received(5000));
}

DWORD WINAPI stopOnThread(LPVOID definition) { return static_cast<ServerDefinition*>(definition)->stopServer(); }

// The exchange runs on the control handler's thread: a peer that accepts the
// connection and never answers must not hold it. The first answer's time
// limit ends the exchange, which then sends nothing more and fails.
TEST(AdministrativeStop, APeerThatSaysNothingEndsTheExchangeWithinItsLimit) {
  Listener listener(0, Peer::SaysNothing);
  ASSERT_TRUE(listener.bound());
  ServerDefinition definition(hostContext);
  definition.adminPort = listener.port;
  strcpy(definition.hostName, "127.0.0.1");
  strcpy(definition.adminPassword, "pw");
  HANDLE stop = CreateThread(nullptr, 0, stopOnThread, &definition, 0, nullptr);
  ASSERT_TRUE(stop);
  // Five seconds for the answer, with room for a busy machine.
  bool ended = waitUntil(Deadline(15000), [&] { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; });
  // A thread left waiting would hold the definition it was given.
  if (!ended) TerminateThread(stop, 1);
  DWORD result = 1;
  GetExitCodeThread(stop, &result);
  CloseHandle(stop);
  ASSERT_TRUE(ended) << "the exchange still waits for an answer";
  EXPECT_EQ(0u, result) << "a peer that never answered is no stop";
  EXPECT_EQ("PWD=pw\r\n", listener.received(5000));
}

TEST(AdministrativeStop, NoListenerOrNoHostGivesFalse) {
  unsigned short closedPort = 0;
  {
    Listener gone(0, Peer::ClosesAfterTheFirstLine);
    closedPort = gone.port;
  }
  ServerDefinition definition(hostContext);
  definition.adminPort = closedPort;
  strcpy(definition.hostName, "127.0.0.1");
  EXPECT_FALSE(definition.stopServer());
  strcpy(definition.hostName, "no-such-host.invalid");
  EXPECT_FALSE(definition.stopServer());
}

TEST(AdministrativeStop, WithoutAPortItConnectsTo65535) {
  Listener listener(65535, Peer::Answers);
  ASSERT_TRUE(listener.bound()) << "port 65535 of 127.0.0.1 is taken on this machine";
  ServerDefinition definition(hostContext);
  strcpy(definition.hostName, "127.0.0.1");
  EXPECT_TRUE(definition.stopServer());
  EXPECT_EQ("PWD=\r\nshutdown\r\n", listener.received(5000));
}

TEST(ServerDefinitions, NamesAndTheBaseOperations) {
  ServerDefinition base(hostContext);
  EXPECT_STREQ("UlvaneServer", base.serviceName());
  EXPECT_STREQ("Ulvane Server", base.displayName());
  strcpy(base.commandLine, "unchanged");
  EXPECT_TRUE(base.prepareCommandLine());
  EXPECT_STREQ("unchanged", base.commandLine);
  EXPECT_TRUE(base.validate());

  ServerManagerDefinition manager(hostContext);
  // Called through a reference to the base class, so the names show that the manager's overrides
  // are reached.
  ServerDefinition& asBase = manager;
  EXPECT_STREQ("UlvaneServerManager", asBase.serviceName());
  EXPECT_STREQ("Ulvane Server Manager", asBase.displayName());
  EXPECT_STREQ("UlvaneServerManager", hostContext.serviceName());
  EXPECT_STREQ("Ulvane Server Manager", hostContext.displayName());
}

TEST(ServerDefinitions, TheManagerStopsWithOneByte) {
  ServerManagerDefinition manager(hostContext);
  EXPECT_TRUE(manager.stopServer()) << "no Java process: nothing written, still true";
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 16));
  manager.stdinWriteHandle = writeEnd;
  EXPECT_TRUE(manager.stopServer());
  // The write end must be closed before the reads: with it open, the second ReadFile would block
  // on the empty pipe instead of failing, and the check for a single byte would hang.
  CloseHandle(writeEnd);
  char bytes[8] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(readEnd, bytes, sizeof bytes, &got, nullptr));
  EXPECT_EQ("x", std::string(bytes, got));
  EXPECT_FALSE(ReadFile(readEnd, bytes, sizeof bytes, &got, nullptr) && got > 0);
  CloseHandle(readEnd);
  // A reader that has gone away: still true.
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 16));
  CloseHandle(readEnd);
  // The handle set earlier is closed by now, so the manager needs the new pipe's write end. Its
  // reader is already gone, which makes the write fail.
  manager.stdinWriteHandle = writeEnd;
  EXPECT_TRUE(manager.stopServer());
  CloseHandle(writeEnd);
}

DWORD unreadBytes(HANDLE readEnd) {
  DWORD unread = 0;
  // Without a buffer the peek just reports how many bytes wait. It neither removes them nor blocks
  // on an empty pipe, so checking leaves the pipe as it was.
  EXPECT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &unread, nullptr));
  return unread;
}

// The pipe stays open while the Java process no longer reads: stop bytes
// written regardless would fill its buffer and the next write would block.
TEST(ServerDefinitions, AStopByteStillUnreadIsNotWrittenAgain) {
  ServerManagerDefinition manager(hostContext);
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 16));
  manager.stdinWriteHandle = writeEnd;
  manager.stdinReadHandle = readEnd;
  for (int stop = 0; stop < 40; ++stop) {  // more than the buffer holds
    EXPECT_TRUE(manager.stopServer());
    // An assertion that ends the test: should bytes pile up, the loop stops at the second one,
    // long before the 16-byte pipe could fill and block it.
    ASSERT_EQ(1u, unreadBytes(readEnd)) << "stop " << stop;
  }
  char byte = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(readEnd, &byte, 1, &got, nullptr));
  EXPECT_EQ('x', byte);
  EXPECT_TRUE(manager.stopServer());
  EXPECT_EQ(1u, unreadBytes(readEnd)) << "the byte was read: the next stop writes one more";

  // A read end that cannot be peeked at: every stop writes, as before.
  std::string dir = freshDirectory("Ulvane peek");
  HANDLE notAPipe = CreateFileA((dir + "\\file").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, notAPipe);
  manager.stdinReadHandle = notAPipe;
  EXPECT_TRUE(manager.stopServer());
  // One byte from the stop after the read, and one from this stop, which wrote although the first
  // was still unread.
  EXPECT_EQ(2u, unreadBytes(readEnd));
  CloseHandle(notAPipe);
  CloseHandle(writeEnd);
  CloseHandle(readEnd);
}

}  // namespace
