// The texts and codes that tell what a removal left.
#include "removal_outcome.h"

#include <cstring>

#include "product_service.h"

namespace {

// Appends `piece` to `text`, cut to fit `size` bytes.
void append(char* text, size_t size, const char* piece) {
  size_t used = strlen(text);
  if (used + 1 >= size) return;
  size_t length = strlen(piece);
  if (length > size - 1 - used) length = size - 1 - used;
  memcpy(text + used, piece, length);
  text[used + length] = '\0';
}

}  // namespace

void finishedBoxText(const RemovalOutcome& outcome, const char* installDirectory, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (everythingRemoved(outcome)) {
    append(text, size, "Ulvane has been removed from the system.");
    return;
  }
  append(text, size, "Ulvane has been removed from the system, except for:\n");
  if (outcome.filesLeft) {
    char digits[12];
    char* at = digits + sizeof digits - 1;
    *at = '\0';
    for (uint32_t n = outcome.filesLeft; n; n /= 10) *--at = static_cast<char>('0' + n % 10);
    append(text, size, at);
    append(text, size, outcome.filesLeft == 1 ? " file that remains" : " files that remain");
    append(text, size, " in the installation directory ");
    append(text, size, installDirectory);
    append(text, size, "\n");
  }
  if (outcome.keyLeft)
    append(text, size,
           "the registry key HKEY_LOCAL_MACHINE\\" ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME "\n");
  if (outcome.serviceLeft) {
    append(text, size, "the service ");
    append(text, size, productServiceName);
    append(text, size, "\n");
  }
  append(text, size, "They could not be removed (in use, or access denied); remove them by hand.");
}

int silentExitCode(const RemovalOutcome& outcome) { return everythingRemoved(outcome) ? 0 : 2; }
