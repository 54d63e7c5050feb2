// Windows Sockets (wsock32, version 2.0 requested) is loaded here, when the
// exchange is made, rather than imported: the host's own flow never makes
// it, and a service that sits beside its server for months need not carry
// the sockets library and what it loads in its working set.
#include <winsock2.h>

#include "admin_exchange.h"

#include "admin_parameters.h"

#include <cstdio>

namespace {

// The few functions of wsock32 the exchange calls, found by name.
struct Sockets {
  HMODULE library;
  int(WINAPI* startup)(WORD, WSADATA*);
  int(WINAPI* cleanup)();
  hostent*(WINAPI* hostByName)(const char*);
  hostent*(WINAPI* hostByAddress)(const char*, int, int);
  unsigned long(WINAPI* address)(const char*);
  u_short(WINAPI* toNetworkOrder)(u_short);
  SOCKET(WINAPI* open)(int, int, int);
  int(WINAPI* connectTo)(SOCKET, const sockaddr*, int);
  int(WINAPI* sendOn)(SOCKET, const char*, int, int);
  int(WINAPI* receive)(SOCKET, char*, int, int);
  int(WINAPI* setOption)(SOCKET, int, int, const char*, int);
  int(WINAPI* lastError)();
  int(WINAPI* close)(SOCKET);
};

// The longest any one send or receive of the exchange may wait: it runs on
// the control handler's thread, which a peer that accepts the connection and
// then says nothing must not hold for good.
const DWORD exchangeStepLimitMs = 5000;

template <typename Function>
bool find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

bool loadSockets(Sockets& s) {
  s.library = LoadLibraryA("wsock32.dll");
  if (!s.library) return false;
  if (find(s.library, "WSAStartup", s.startup) && find(s.library, "WSACleanup", s.cleanup) &&
      find(s.library, "gethostbyname", s.hostByName) && find(s.library, "gethostbyaddr", s.hostByAddress) &&
      find(s.library, "inet_addr", s.address) && find(s.library, "htons", s.toNetworkOrder) &&
      find(s.library, "socket", s.open) && find(s.library, "connect", s.connectTo) &&
      find(s.library, "send", s.sendOn) && find(s.library, "recv", s.receive) &&
      find(s.library, "setsockopt", s.setOption) && find(s.library, "WSAGetLastError", s.lastError) &&
      find(s.library, "closesocket", s.close))
    return true;
  FreeLibrary(s.library);
  return false;
}

struct Connection {
  const Sockets* sockets;
  SOCKET socket;
};

long sendToSocket(void* context, const char* data, size_t length) {
  Connection* c = static_cast<Connection*>(context);
  return c->sockets->sendOn(c->socket, data, static_cast<int>(length), 0);
}

hostent* findHost(const Sockets& s, const char* name) {
  if (!isNumericAddress(name)) return s.hostByName(name);
  unsigned long address = s.address(name);
  return s.hostByAddress(reinterpret_cast<const char*>(&address), 4, AF_INET);
}

// Both directions of the socket bounded in time (the option's value is in
// milliseconds).
bool boundInTime(const Sockets& s, SOCKET socket) {
  const DWORD limit = exchangeStepLimitMs;
  const char* value = reinterpret_cast<const char*>(&limit);
  return s.setOption(socket, SOL_SOCKET, SO_RCVTIMEO, value, sizeof limit) == 0 &&
         s.setOption(socket, SOL_SOCKET, SO_SNDTIMEO, value, sizeof limit) == 0;
}

// The peer's answer, whatever it says: a peer that closes or resets the
// connection has answered too. False only when the time limit ended the wait.
bool answered(const Sockets& s, SOCKET socket, char* buffer, int size) {
  return s.receive(socket, buffer, size, 0) != SOCKET_ERROR || s.lastError() != WSAETIMEDOUT;
}

// Connects and makes the exchange; false when no connection was made or the
// peer did not answer in time.
bool exchange(const Sockets& s, const char* hostName, int adminPort, const char* adminPassword) {
  hostent* host = findHost(s, hostName);
  if (!host || !host->h_addr_list || !host->h_addr_list[0]) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = s.toNetworkOrder(static_cast<unsigned short>(adminPort & 0xFFFF));
  memcpy(&address.sin_addr, host->h_addr_list[0], sizeof address.sin_addr);

  Connection c = {&s, s.open(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  if (c.socket == INVALID_SOCKET) return false;
  if (!boundInTime(s, c.socket) || s.connectTo(c.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    s.close(c.socket);
    return false;
  }
  char buffer[500];
  int length = snprintf(buffer, sizeof buffer, "PWD=%s\r\n", adminPassword);
  // A password is at most 259 characters, so the line always fits.
  sendAll(sendToSocket, &c, buffer, static_cast<size_t>(length));
  bool done = answered(s, c.socket, buffer, sizeof buffer);
  if (done) {
    sendAll(sendToSocket, &c, "shutdown\r\n", 10);
    done = answered(s, c.socket, buffer, sizeof buffer);
  }
  s.close(c.socket);
  return done;
}

}  // namespace

bool sendAdministrativeShutdown(const char* hostName, int adminPort, const char* adminPassword) {
  Sockets sockets;
  if (!loadSockets(sockets)) return false;
  WSADATA data;
  bool done = false;
  if (sockets.startup(MAKEWORD(2, 0), &data) == 0) {
    done = exchange(sockets, hostName, adminPort, adminPassword);
    sockets.cleanup();
  }
  FreeLibrary(sockets.library);
  return done;
}
