// The uninstaller's rules for what it removes and in which order: the removal
// of the listed files and directories, at the paths of removal_paths.h, through
// file operations that are passed in. No system call, so the rules build and
// are tested without Windows.
#pragma once

#include "uninstall_data.h"

// Called by a directory listing for each entry but "." and "..": its name and
// whether it is a reparse point.
typedef void (*ListedEntry)(const char* name, bool link, void* sink);

// System error numbers the removal tells apart; `error` below is always the
// system's own number (0 for none).
const unsigned long removalErrorDirectoryNotEmpty = 145;  // ERROR_DIR_NOT_EMPTY
const unsigned long removalErrorFileExists = 80;          // ERROR_FILE_EXISTS
const unsigned long removalErrorAlreadyExists = 183;      // ERROR_ALREADY_EXISTS

enum class NameState : unsigned char { absent, present, unreadable };

// The file operations the removal uses: DeleteFileA, RemoveDirectoryA, a test
// of GetFileAttributesA and a FindFirstFileA listing on Windows, and those of
// a file in use and of the directories held open. The operations after
// `context` may be null: nothing is then scheduled, held or looked at again.
struct RemovalOperations {
  // True when the name is gone afterwards, or was never there; false when it
  // still exists (in use, access denied). `error` is the deletion's error, 0
  // when it deleted the file.
  bool (*deleteFile)(const char* path, unsigned long* error, void* context);
  // True when the directory is gone afterwards, or was never there; false
  // when it stays. `error` is the removal's error, 0 when it removed it, and
  // removalErrorDirectoryNotEmpty when something is still in it.
  bool (*removeDirectory)(const char* path, unsigned long* error, void* context);
  // True when `path` is to be left alone: its attributes show a reparse point
  // (a junction, a symbolic link, a mount point), or they cannot be read for
  // any reason but the name's absence (file or path not found).
  bool (*mustLeaveAlone)(const char* path, void* context);
  // Lists `directory` (no trailing backslash), calling `entry` for each entry.
  // False when the listing cannot be made whole; what it gave is then not
  // used. May be null: every name is then read on its own with mustLeaveAlone.
  bool (*listDirectory)(const char* directory, ListedEntry entry, void* sink, void* context);
  void* context;
  // Renames the file `from` to the new name `to` (never replacing one); the
  // error says why not (removalErrorAlreadyExists when `to` is taken).
  bool (*renameAside)(const char* from, const char* to, unsigned long* error, void* context);
  // Schedules the name for deletion when Windows restarts.
  bool (*deleteAtRestart)(const char* path, unsigned long* error, void* context);
  // Opens the directory so that it cannot be renamed or deleted while its
  // names are removed, and tells, as mustLeaveAlone does, whether it is to be left
  // alone: false then, with nothing held. A directory that is not there is
  // no link: true, with `held` null. With null here, mustLeaveAlone is used instead.
  bool (*holdDirectory)(const char* path, void** held, void* context);
  void (*releaseDirectory)(void* held, void* context);
  // Whether the name is there, or cannot be told (its attributes unreadable
  // for any reason but file or path not found). Null: every name left alone
  // counts as there, as a link.
  NameState (*nameState)(const char* path, void* context);
};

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
  uint32_t leftAlone = 0;        // names left alone that are still there (or too long to tell)
  uint32_t directoriesLeft = 0;  // listed directories that stay for another reason than what they hold
  uint32_t scheduled = 0;        // files and directories scheduled for deletion at restart
  ListedNameSink sink = nullptr;  // may be null
  void* sinkContext = nullptr;
};

// For each listed file, whether the directory that holds it is tried right
// after it (1) or not (0). A holding directory is tried once, after the last
// listed file it directly holds, which leaves the same tree as a try after
// every file: a directory can only be removed once it is empty, and nothing
// puts anything into it. Only another directory's try can tell the two orders
// apart, and only the try of the directory that holds it: so before each try
// of a directory, each directory inside it whose files are not all done yet
// is tried once more, after its last file listed before that try. False when
// there is no memory for the plan.
bool planDirectoryAttempts(const char* installDirectory, const UninstallNameList& files, unsigned char* attempts);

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
// directory (formAsideName) and that name scheduled for deletion at restart,
// or its own name when it cannot be renamed; after all the files, the
// directories that hold them (holding ones and listed ones that stayed) are
// scheduled too, the deepest first.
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
