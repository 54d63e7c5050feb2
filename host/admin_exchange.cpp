// The base server definition's stop: over TCP to the server's administrative
// listener, "PWD=<password>\r\n" and then "shutdown\r\n", each answer awaited
// once and not examined.
#include <winsock2.h>

#include "admin_parameters.h"
#include "server_definition.h"

#include <cstdio>

namespace {

long sendToSocket(void* context, const char* data, size_t length) {
  return send(*static_cast<SOCKET*>(context), data, static_cast<int>(length), 0);
}

void sendAll(SOCKET socket, const char* data, size_t length) { ::sendAll(sendToSocket, &socket, data, length); }

hostent* findHost(const char* name) {
  if (!isNumericAddress(name)) return gethostbyname(name);
  unsigned long address = inet_addr(name);
  return gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
}

}  // namespace

bool ServerDefinition::stopServer() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return false;
  hostent* host = findHost(hostName);
  if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
    WSACleanup();
    return false;
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(adminPort & 0xFFFF));
  memcpy(&address.sin_addr, host->h_addr_list[0], sizeof address.sin_addr);

  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    WSACleanup();
    return false;
  }
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(socket);
    WSACleanup();
    return false;
  }
  char buffer[500];
  int length = snprintf(buffer, sizeof buffer, "PWD=%s\r\n", adminPassword);
  // A password is at most 259 characters, so the line always fits.
  sendAll(socket, buffer, static_cast<size_t>(length));
  recv(socket, buffer, sizeof buffer, 0);
  sendAll(socket, "shutdown\r\n", 10);
  recv(socket, buffer, sizeof buffer, 0);
  closesocket(socket);
  WSACleanup();
  return true;
}
