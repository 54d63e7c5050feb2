/*
 * Reads the administrative settings and drives the sending of the stop exchange without touching a
 * socket itself. The port goes through a decimal reader that holds at its limits, the texts
 * through storeText, and sending through a function the caller passes in.
 */
#include "admin_parameters.h"

#include "ascii_text.h"

#include <climits>

int readDecimal(const char* text) {
  while (isBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    // Holding at 2147483648, one above INT_MAX, lets "-2147483648" come out exactly. The next
    // digit can then make at most 21474836489, so a long row of digits never overflows long long.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
  }
  long long result = negative ? -magnitude : magnitude;
  if (result > INT_MAX) return INT_MAX;
  return static_cast<int>(result);
}

ParameterOutcome applyAdminParameter(const char* key, const char* value, const AdminParameterFields& fields) {
  if (equalsIgnoringAsciiCase(key, "admin.port")) {
    *fields.adminPort = readDecimal(value);
    return ParameterOutcome::Applied;
  }
  const TextField* field = nullptr;
  if (equalsIgnoringAsciiCase(key, "admin.password")) field = &fields.adminPassword;
  if (equalsIgnoringAsciiCase(key, "server.address")) field = &fields.hostName;
  if (!field) return ParameterOutcome::Ignored;
  return storeText(*field, value) ? ParameterOutcome::Applied : ParameterOutcome::ValueTooLong;
}

void sendAll(SendFunction send, void* context, const char* data, size_t length) {
  while (length > 0) {
    long sent = send(context, data, length);
    if (sent <= 0) return;
    // A count above what remains would wrap `length` round and send the loop past the end of the
    // data.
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
