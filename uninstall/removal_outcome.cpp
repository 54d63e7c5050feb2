// The texts and codes that tell what a removal left.
#include "removal_outcome.h"

#include <cstring>

#include "ascii_text.h"
#include "product_service.h"

namespace {

// "N thing(s)" with the plural when N is not 1.
void appendCount(char* text, size_t size, uint32_t n, const char* one, const char* many) {
  // Both wordings bring their own leading blank: 1 gives "1 listed name", while 0 and 2 take the
  // plural.
  appendNumber(text, size, n);
  appendText(text, size, n == 1 ? one : many);
}

const char keyPath[] = "the registry key HKEY_LOCAL_MACHINE\\" ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME;

}  // namespace

void noteScheduledName(RemovalOutcome& outcome, const char* path) {
  // Counted before the room is checked, so that scheduled minus restartNamesShown is the number of
  // paths the box cannot show.
  ++outcome.scheduled;
  size_t used = strlen(outcome.restartNames);
  size_t length = strlen(path);
  // The 2 is for the line feed and the terminating zero: with 500 of the 512 bytes used, a path of
  // 10 characters still fits and one of 11 does not. A path that does not fit is left out whole,
  // and a shorter one noted later may still go in.
  if (used + length + 2 > sizeof outcome.restartNames) return;
  memcpy(outcome.restartNames + used, path, length);
  // Copies the line feed with its zero, which the strlen of the next call relies on.
  memcpy(outcome.restartNames + used + length, "\n", 2);
  ++outcome.restartNamesShown;
}

bool somethingStays(const RemovalOutcome& outcome) {
  // The scheduled count is left out on purpose of this test: those names go at the restart, and
  // the callers look at them separately.
  return outcome.filesLeft || outcome.namesLeftAlone || outcome.directoriesLeft || outcome.keyLeft ||
         outcome.keyLeft64 || outcome.serviceLeft || outcome.groupLeft || outcome.selfRemovalLeft;
}

void finishedBoxText(const RemovalOutcome& outcome, const char* installDirectory, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (everythingRemoved(outcome)) {
    appendText(text, size, "Ulvane has been removed from the system.");
    return;
  }
  if (somethingStays(outcome)) {
    appendText(text, size, "Ulvane has been removed from the system, except for:\n");
    if (outcome.filesLeft) {
      appendCount(text, size, outcome.filesLeft, " file that remains", " files that remain");
      appendText(text, size, " in the installation directory ");
      appendText(text, size, installDirectory);
      if (outcome.filesHeld) {
        appendText(text, size, " (");
        if (outcome.filesHeld != outcome.filesLeft) appendCount(text, size, outcome.filesHeld, " of them ", " of them ");
        appendText(text, size, "held open by another program: close it and run the uninstaller again)");
      }
      appendText(text, size, "\n");
    }
    if (outcome.namesLeftAlone) {
      appendCount(text, size, outcome.namesLeftAlone, " listed name", " listed names");
      appendText(text, size, " left alone in the installation directory (a link on the way or in its place, "
                         "attributes that cannot be read, or a path too long)\n");
    }
    if (outcome.directoriesLeft) {
      appendCount(text, size, outcome.directoriesLeft, " listed directory", " listed directories");
      appendText(text, size, " that could not be removed\n");
    }
    if (outcome.keyLeft) {
      appendText(text, size, keyPath);
      appendText(text, size, "\n");
    }
    if (outcome.keyLeft64) {
      appendText(text, size, keyPath);
      appendText(text, size, " in the 64-bit registry view\n");
    }
    if (outcome.serviceLeft) {
      appendText(text, size, "the service ");
      appendText(text, size, productServiceName);
      appendText(text, size, "\n");
    }
    if (outcome.groupLeft) appendText(text, size, "items of the program group \"Ulvane\"\n");
    if (outcome.selfRemovalLeft) appendText(text, size, "the uninstaller itself and its directory\n");
    appendText(text, size, "They could not be removed (in use, access denied, or left alone); remove them by hand.");
    if (outcome.scheduled == 0) return;
    appendText(text, size, "\n\n");
  } else {
    appendText(text, size, "Ulvane has been removed from the system, but for files in use.\n");
  }
  appendText(text, size, "These go when Windows restarts:\n");
  appendText(text, size, outcome.restartNames);
  if (outcome.scheduled > outcome.restartNamesShown) {
    appendText(text, size, "and ");
    appendNumber(text, size, outcome.scheduled - outcome.restartNamesShown);
    appendText(text, size, " more\n");
  }
  appendText(text, size, "Restart Windows to finish the removal.");
}

int silentExitCode(const RemovalOutcome& outcome) {
  // What stays for good outranks a pending restart: one file left and four scheduled give 2, not
  // 3010.
  if (somethingStays(outcome)) return exitSomethingStayed;
  return outcome.scheduled ? exitRestartPending : exitEverythingRemoved;
}
