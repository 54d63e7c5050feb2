// The system-call-free pieces of the administrative stop exchange.
#pragma once

#include <cstddef>

// Sends `length` bytes of `data` through `context`; gives the count sent, or
// 0 or less on failure (as a socket's send does).
typedef long (*SendFunction)(void* context, const char* data, size_t length);

// Sends the bytes completely: each call starts at the first byte not yet sent;
// a send that gives 0 or less ends it.
void sendAll(SendFunction send, void* context, const char* data, size_t length);

// True when the text holds only decimal digits and dots (the empty text too):
// such a host is looked up by its IPv4 address, any other by its name.
bool isNumericAddress(const char* text);
