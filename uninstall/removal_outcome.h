// What stayed of the product after a removal, and what the "Finished" box and
// the silent run's exit code make of it. No system call.
#pragma once

#include <cstddef>
#include <cstdint>

// The product's uninstall key under HKEY_LOCAL_MACHINE: its parent and its
// name, spelt once for the removal and for the box that names it.
#define ULVANE_UNINSTALL_PARENT_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define ULVANE_UNINSTALL_KEY_NAME "Ulvane"

struct RemovalOutcome {
  // Listed files and ".bat" twins that still exist after their deletion was
  // tried; files the data never listed do not count.
  uint32_t filesLeft = 0;
  bool keyLeft = false;      // the product's uninstall registry key
  bool serviceLeft = false;  // the product's service
};

inline bool everythingRemoved(const RemovalOutcome& outcome) {
  return outcome.filesLeft == 0 && !outcome.keyLeft && !outcome.serviceLeft;
}

// The text of the "Finished" box: "Ulvane has been removed from the system."
// when everything went; otherwise what stayed, the files by the installation
// directory's path. Always terminated within `size` bytes (a text that does
// not fit is cut); 1,024 bytes hold every text with a 259-character path.
void finishedBoxText(const RemovalOutcome& outcome, const char* installDirectory, char* text, size_t size);

// The exit code of a silent run: 0 when everything went, 2 when something
// stayed (1 is unreadable data, before anything is removed).
int silentExitCode(const RemovalOutcome& outcome);
