// The file operations the removal of listed names goes through: DeleteFileA,
// RemoveDirectoryA, GetFileAttributesA, a FindFirstFileA listing and the rest
// on Windows (windows_removal.h), a disk held in memory in the native tests.
#pragma once

#include <cstdint>

// Called by a directory listing for each entry but "." and "..": its name and
// whether it is a reparse point.
typedef void (*ListedEntry)(const char* name, bool link, void* sink);

// System error numbers the removal tells apart; `error` below is always the
// system's own number (0 for none).
const unsigned long removalErrorDirectoryNotEmpty = 145;  // ERROR_DIR_NOT_EMPTY
const unsigned long removalErrorFileExists = 80;          // ERROR_FILE_EXISTS
const unsigned long removalErrorAlreadyExists = 183;      // ERROR_ALREADY_EXISTS
const unsigned long removalErrorSharingViolation = 32;    // ERROR_SHARING_VIOLATION
const unsigned long removalErrorLockViolation = 33;       // ERROR_LOCK_VIOLATION

enum class NameState : unsigned char { absent, present, unreadable };

// The operations after `context` may be null: nothing is then scheduled, held,
// protected or looked at again.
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
  // Renames the file `from` to the new name `to`, created by the rename
  // itself and never replacing one; the error says why not
  // (removalErrorAlreadyExists when `to` is taken, a sharing violation when
  // another program holds `from` open without sharing its deletion).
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
  // Gives the held directory a protected DACL of SYSTEM and Administrators
  // with Administrators as its owner, so that no one else can put a name (a
  // link) into it or rename it before the restart. Null: nothing is
  // scheduled, since nothing could be protected.
  bool (*protectDirectory)(const char* path, unsigned long* error, void* context);
  // A number no one can tell beforehand, for the names of files renamed
  // aside. Null: a count.
  uint64_t (*unpredictableNumber)(void* context);
  // True when `path` names the running uninstaller's own file, which its
  // self-removal script deletes. Null: no listed file is.
  bool (*isOwnExecutable)(const char* path, void* context);
};
