#include "admin_exchange.h"

void sendAll(SendFunction send, void* context, const char* data, size_t length) {
  while (length > 0) {
    long sent = send(context, data, length);
    if (sent <= 0) return;
    size_t taken = static_cast<size_t>(sent) < length ? static_cast<size_t>(sent) : length;
    data += taken;
    length -= taken;
  }
}

bool isNumericAddress(const char* text) {
  for (; *text; ++text)
    if (!((*text >= '0' && *text <= '9') || *text == '.')) return false;
  return true;
}
