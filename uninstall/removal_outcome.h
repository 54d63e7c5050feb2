// What stayed of the product after a removal, and what the "Finished" box and
// the silent run's exit code make of it. No system call.
#pragma once

#include <cstddef>
#include <cstdint>

// The product's uninstall key under HKEY_LOCAL_MACHINE: its parent and its
// name, spelt once for the removal and for the box that names it.
#define ULVANE_UNINSTALL_PARENT_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define ULVANE_UNINSTALL_KEY_NAME "Ulvane"

// The silent run's exit codes.
const int exitEverythingRemoved = 0;
const int exitDataUnreadable = 1;
const int exitSomethingStayed = 2;
// ERROR_SUCCESS_REBOOT_REQUIRED: what stayed all goes when Windows restarts.
const int exitRestartPending = 3010;

// Room for the paths of what goes at restart, as the box shows them.
const size_t restartNamesSize = 512;

struct RemovalOutcome {
  // Listed files and ".bat" twins that still exist after their deletion was
  // tried and could not be scheduled for the next restart either; files the
  // data never listed do not count.
  uint32_t filesLeft = 0;
  // Of those, the files that another program holds open, so that they could
  // not even be renamed aside to go at the next restart.
  uint32_t filesHeld = 0;
  // Listed names left alone and still there: reached through a link, a link
  // themselves, unreadable attributes, too long.
  uint32_t namesLeftAlone = 0;
  // Listed directories that stay for another reason than what they hold.
  uint32_t directoriesLeft = 0;
  // Files and directories scheduled for deletion when Windows restarts, and
  // their paths one a line, as many as fit (restartNamesShown of them).
  uint32_t scheduled = 0;
  uint32_t restartNamesShown = 0;
  char restartNames[restartNamesSize] = "";
  bool keyLeft = false;         // the product's uninstall key (in the program's own registry view)
  bool keyLeft64 = false;       // the same in the 64-bit view
  bool serviceLeft = false;     // the product's service
  bool groupLeft = false;       // the program group "Ulvane"
  bool selfRemovalLeft = false;  // no self-removal script written or started: the uninstaller stays
};

// Notes one name scheduled for deletion at restart, for the box: counted, and
// its path kept when it fits.
void noteScheduledName(RemovalOutcome& outcome, const char* path);

// Something stays that nothing will remove.
bool somethingStays(const RemovalOutcome& outcome);

inline bool everythingRemoved(const RemovalOutcome& outcome) {
  return !somethingStays(outcome) && outcome.scheduled == 0;
}

// The text of the "Finished" box: "Ulvane has been removed from the system."
// when everything went; otherwise what stayed (the files by the installation
// directory's path) and what goes when Windows restarts. Always terminated
// within `size` bytes (a text that does not fit is cut); finishedBoxTextSize
// bytes hold every text with a 259-character path.
const size_t finishedBoxTextSize = 2048;
void finishedBoxText(const RemovalOutcome& outcome, const char* installDirectory, char* text, size_t size);

// The exit code of a silent run: exitEverythingRemoved when everything went,
// exitSomethingStayed when something stays for good, exitRestartPending when
// what stayed is all scheduled for the next restart (exitDataUnreadable is
// unreadable data, before anything is removed).
int silentExitCode(const RemovalOutcome& outcome);
