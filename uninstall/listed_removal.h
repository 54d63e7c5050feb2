// The uninstaller's removal of the listed files and directories, at the
// paths of removal_paths.h, in the order of removal_plan.h, through file
// operations that are passed in (removal_operations.h). No system call, so
// the rules build and are tested without Windows.
#pragma once

#include "removal_operations.h"
#include "uninstall_data.h"

// What became of one listed name, or of a directory tried.
enum class ListedFate : unsigned char {
  removed,      // deleted now
  absent,       // not there
  unsafe,       // a name that could lead outside the directory: never formed
  tooLong,      // left alone: its full path would not fit
  throughLink,  // left alone: a directory on its way is a link or unreadable
  link,         // left alone: the name itself is a link
  unreadable,   // left alone: its attributes cannot be read
  scheduled,    // in use: goes when Windows restarts (renamed aside first when it could be)
  failed,       // still there: neither removed nor scheduled
  kept,         // a directory that stays because of what it holds
  held,         // still there: another program holds it open, so that it cannot even be renamed aside
  ownExecutable,  // the running uninstaller: left to its self-removal script
};

// One name's fate, as the removal reports it.
struct ListedNameReport {
  const char* name;       // as listed (null for a directory scheduled after its files)
  const char* path;       // the full path, "" when it could not be formed
  const char* renamedTo;  // a scheduled file's new name, or null
  ListedFate fate;
  bool directory;
  unsigned long error;  // the system's error behind the fate, or 0
};

typedef void (*ListedNameSink)(const ListedNameReport& report, void* context);

// What stayed of the listed names, and where each one's fate goes.
struct ListedRemovalTally {
  uint32_t filesLeft = 0;        // listed files and twins still there, neither deleted nor scheduled
  uint32_t filesHeld = 0;        // of those, the ones another program holds open
  uint32_t leftAlone = 0;        // names left alone that are still there (or too long to tell)
  uint32_t directoriesLeft = 0;  // listed directories that stay for another reason than what they hold
  uint32_t scheduled = 0;        // files and directories scheduled for deletion at restart
  ListedNameSink sink = nullptr;  // may be null
  void* sinkContext = nullptr;
};

// The removal of what the data lists: each listed file, its ".bat" twin
// when it is a ".cmd" name, the directory that holds it as planned (after every
// file when there is no memory for a plan); then each listed directory. Names
// that are unsafe or would not fit are skipped, and so is every name whose
// path passes through a link below the install directory; a file, twin or
// listed directory that is itself a link, or whose attributes cannot be read,
// is left alone. A user who may write into the install directory can thus not
// make the removal reach elsewhere by planting a link before it starts; and
// each directory on the way is held open while its names are removed, so
// that it cannot be swapped for a link meanwhile.
//
// A file that stays after its deletion was tried is renamed aside in its own
// directory (formAsideName, a name no one can prepare) and that name
// scheduled for deletion at restart; a file that cannot be renamed aside
// (held open by another program) is never scheduled under its own name,
// which Windows would resolve again at boot, as SYSTEM: it stays, and counts.
// Before a name is scheduled, every directory from the install directory down
// to it, all held, gets a protected DACL of SYSTEM and Administrators, so
// that no one else can put a link on the way before the restart. After all
// the files, the directories that hold them (holding ones and listed ones
// that stayed) are scheduled too, the deepest first, each held and
// protected the same way. The running uninstaller's own file, listed, is left
// to the self-removal script, and not counted.
//
// Before a directory is tried, only its own hold (and those of directories
// inside it) is released; the directories around it stay held.
//
// Gives how many files (listed ones and ".bat" twins) still exist after their
// deletion was tried and could not be scheduled either. A name that was never
// there, and one that was skipped, is not counted. `tally`, when given, gets
// the rest of the counts and every name's fate.
uint32_t removeListedNames(const char* installDirectory, const UninstallNameList& files,
                           const UninstallNameList& directories, const RemovalOperations& operations,
                           ListedRemovalTally* tally = nullptr);

inline uint32_t removeListedNames(const char* installDirectory, const UninstallData& data,
                                  const RemovalOperations& operations, ListedRemovalTally* tally = nullptr) {
  return removeListedNames(installDirectory, data.fileNames, data.directoryNames, operations, tally);
}
