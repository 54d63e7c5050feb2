// The base server definition's stop: over TCP to the server's administrative
// listener, "PWD=<password>\r\n" and then "shutdown\r\n", each answer awaited
// once and not examined.
#pragma once

// False when Windows Sockets cannot be loaded or no connection was made.
bool sendAdministrativeShutdown(const char* hostName, int adminPort, const char* adminPassword);
