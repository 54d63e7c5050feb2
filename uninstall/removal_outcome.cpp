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

void appendNumber(char* text, size_t size, uint32_t n) {
  char digits[12];
  char* at = digits + sizeof digits - 1;
  *at = '\0';
  do *--at = static_cast<char>('0' + n % 10);
  while (n /= 10);
  append(text, size, at);
}

// "N thing(s)" with the plural when N is not 1.
void appendCount(char* text, size_t size, uint32_t n, const char* one, const char* many) {
  appendNumber(text, size, n);
  append(text, size, n == 1 ? one : many);
}

const char keyPath[] = "the registry key HKEY_LOCAL_MACHINE\\" ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME;

}  // namespace

void noteScheduledName(RemovalOutcome& outcome, const char* path) {
  ++outcome.scheduled;
  size_t used = strlen(outcome.restartNames);
  size_t length = strlen(path);
  if (used + length + 2 > sizeof outcome.restartNames) return;
  memcpy(outcome.restartNames + used, path, length);
  memcpy(outcome.restartNames + used + length, "\n", 2);
  ++outcome.restartNamesShown;
}

bool somethingStays(const RemovalOutcome& outcome) {
  return outcome.filesLeft || outcome.namesLeftAlone || outcome.directoriesLeft || outcome.keyLeft ||
         outcome.keyLeft64 || outcome.serviceLeft || outcome.groupLeft || outcome.selfRemovalLeft;
}

void finishedBoxText(const RemovalOutcome& outcome, const char* installDirectory, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (everythingRemoved(outcome)) {
    append(text, size, "Ulvane has been removed from the system.");
    return;
  }
  if (somethingStays(outcome)) {
    append(text, size, "Ulvane has been removed from the system, except for:\n");
    if (outcome.filesLeft) {
      appendCount(text, size, outcome.filesLeft, " file that remains", " files that remain");
      append(text, size, " in the installation directory ");
      append(text, size, installDirectory);
      append(text, size, "\n");
    }
    if (outcome.namesLeftAlone) {
      appendCount(text, size, outcome.namesLeftAlone, " listed name", " listed names");
      append(text, size, " left alone in the installation directory (a link on the way or in its place, "
                         "attributes that cannot be read, or a path too long)\n");
    }
    if (outcome.directoriesLeft) {
      appendCount(text, size, outcome.directoriesLeft, " listed directory", " listed directories");
      append(text, size, " that could not be removed\n");
    }
    if (outcome.keyLeft) {
      append(text, size, keyPath);
      append(text, size, "\n");
    }
    if (outcome.keyLeft64) {
      append(text, size, keyPath);
      append(text, size, " in the 64-bit registry view\n");
    }
    if (outcome.serviceLeft) {
      append(text, size, "the service ");
      append(text, size, productServiceName);
      append(text, size, "\n");
    }
    if (outcome.groupLeft) append(text, size, "items of the program group \"Ulvane\"\n");
    if (outcome.selfRemovalLeft) append(text, size, "the uninstaller itself and its directory\n");
    append(text, size, "They could not be removed (in use, access denied, or left alone); remove them by hand.");
    if (outcome.scheduled == 0) return;
    append(text, size, "\n\n");
  } else {
    append(text, size, "Ulvane has been removed from the system, but for files in use.\n");
  }
  append(text, size, "These go when Windows restarts:\n");
  append(text, size, outcome.restartNames);
  if (outcome.scheduled > outcome.restartNamesShown) {
    append(text, size, "and ");
    appendNumber(text, size, outcome.scheduled - outcome.restartNamesShown);
    append(text, size, " more\n");
  }
  append(text, size, "Restart Windows to finish the removal.");
}

int silentExitCode(const RemovalOutcome& outcome) {
  if (somethingStays(outcome)) return exitSomethingStayed;
  return outcome.scheduled ? exitRestartPending : exitEverythingRemoved;
}
