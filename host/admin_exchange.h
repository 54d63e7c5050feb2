// The base server definition's stop: over TCP to the server's administrative
// listener, "PWD=<password>\r\n" and then "shutdown\r\n", each answer awaited
// once and not examined. Each send and receive waits 5 seconds at most.
#pragma once

// False when Windows Sockets cannot be loaded, no connection was made, or the
// peer let an answer's time limit pass.
bool sendAdministrativeShutdown(const char* hostName, int adminPort, const char* adminPassword);
