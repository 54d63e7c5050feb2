// The removal of the listed files and directories, through the removal's
// operations.
//
// Before anything is removed through a path, the directories it passes
// through below the install directory are checked for links, and so is the
// name itself: a link there would lead the removal, with the uninstaller's
// rights, to files that are not the product's. The files of one directory
// come one after another, so the directories found to be no link are held
// (held_directories.h) and the part of the next path they cover is not read
// again; and the names themselves are looked up in one listing of the
// directory that holds them, which gives every entry's attributes at once,
// links included (a name the listing does not show, or a listing that fails,
// is read on its own). Once a directory has been tried for removal it may be
// gone, and its listing is forgotten.
//
// The held directories are opened without sharing their deletion: none of
// them can be renamed and replaced by a link while the names in it are
// removed. Before a directory is removed its own handle, which would keep it,
// is closed, and those of the directories inside it; the ones around it stay
// open, so that the removal's path cannot be redirected at its parents.
// (Checking every directory again before each deletion would do the same at
// a read per directory per name; holding costs one open per directory.)
#include "listed_removal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ascii_text.h"
#include "directory_listing.h"
#include "folded_name_table.h"
#include "held_directories.h"
#include "path_text.h"
#include "removal_paths.h"
#include "removal_plan.h"
#include "restart_directories.h"

namespace {

// Names taken already are passed over, within a bound.
const int asideTries = 16;

// The length of the directory part of `path`, before its last separator.
size_t directoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; ++i)
    if (isPathSeparator(path[i])) length = i;
  return length;
}

// The state of one removal run: the directories held, the listing, the files
// scheduled at restart and their directories, those protected, those removed.
struct Run {
  Run(const char* install, const RemovalOperations& ops, ListedRemovalTally& counts)
      : installDirectory(install), operations(ops), tally(counts), held(ops) {
    start = strlen(install);
    if (start == 0 || install[start - 1] != '\\') ++start;
  }
  ~Run() {
    if (installHandle && operations.releaseDirectory) operations.releaseDirectory(installHandle, operations.context);
  }
  const char* installDirectory;
  const RemovalOperations& operations;
  ListedRemovalTally& tally;
  size_t start;  // where a listed name begins in its path
  HeldDirectories held;
  DirectoryListing listing;
  RestartDirectories restartDirectories;
  // The install directory, held while anything may be scheduled; whether it
  // could be.
  void* installHandle = nullptr;
  bool installHeld = false;
  FoldedNameTable protectedDirectories;
  FoldedNameTable removedDirectories;
  uint64_t asideCount = 0;
};

void report(Run& run, const char* name, const char* path, ListedFate fate, bool directory, unsigned long error,
            const char* renamedTo = nullptr) {
  if (!run.tally.sink) return;
  ListedNameReport r = {name, path, renamedTo, fate, directory, error};
  run.tally.sink(r, run.tally.sinkContext);
}

// Before `directory` is tried: its own hold, and those inside it, released;
// its listing forgotten.
void releaseForTry(Run& run, const char* directory) {
  run.held.releaseFrom(directory);
  run.listing.forget();
}

// A name left alone that is still there counts as staying.
NameState stateOf(const Run& run, const char* path) {
  return run.operations.nameState ? run.operations.nameState(path, run.operations.context) : NameState::present;
}

// True when the name at `path` is to be left alone: a link, or unreadable.
// Looked up in the listing of its directory when the name is a plain last
// component, else read on its own. A directory is listed anew only for a
// name whose next listed file lies in it too (`nextInSameDirectory`), so
// that names of directories listed in turn cost no listing each.
bool leaveAlone(Run& run, const char* path, bool nextInSameDirectory, ListedFate* fate) {
  const RemovalOperations& operations = run.operations;
  size_t length = directoryLength(path);
  bool link = false;
  if (operations.listDirectory && length > 0 && !isPathSeparator(path[length - 1]) && path[length + 1] &&
      run.listing.find(path, length, path + length + 1, nextInSameDirectory, &link, operations)) {
    *fate = ListedFate::link;
    return link;
  }
  if (!operations.mustLeaveAlone(path, operations.context)) return false;
  *fate = stateOf(run, path) == NameState::unreadable ? ListedFate::unreadable : ListedFate::link;
  return true;
}

bool protectOne(Run& run, const char* directory, size_t length, unsigned long* error) {
  if (run.protectedDirectories.find(directory, length, nullptr)) return true;
  char path[removalPathSize];
  memcpy(path, directory, length);
  path[length] = '\0';
  if (!run.operations.protectDirectory(path, error, run.operations.context)) return false;
  run.protectedDirectories.add(directory, length, false);
  return true;
}

// Every directory from the install directory down to the deepest held one,
// all held now, gets its protected DACL, each once in a run. False, with the
// error, when one cannot: then nothing is to be scheduled below it.
bool protectHeldWay(Run& run, unsigned long* error) {
  *error = 0;
  const RemovalOperations& operations = run.operations;
  if (!operations.protectDirectory || !run.installHeld) return false;
  size_t installLength = run.start - 1;
  if (!protectOne(run, run.installDirectory, installLength, error)) return false;
  for (size_t i = 0; i < run.held.count(); ++i)
    if (!protectOne(run, run.held.deepest(), run.held.end(i), error)) return false;
  return true;
}

// Renames the file that stayed aside, protects its way and schedules the aside
// name for deletion at restart; its directory is scheduled after it. False
// when nothing could be scheduled: the file is then under its own name
// again where it could be put back, and its fate reported.
bool scheduleAtRestart(Run& run, const char* name, const char* path, unsigned long deleteError) {
  const RemovalOperations& operations = run.operations;
  char aside[removalPathSize];
  unsigned long error = 0;
  bool renamed = false;
  for (int tries = 0; tries < asideTries; ++tries) {
    uint64_t number = operations.unpredictableNumber ? operations.unpredictableNumber(operations.context)
                                                     : ++run.asideCount;
    if (!formAsideName(path, number, aside, sizeof aside)) break;
    if (operations.renameAside(path, aside, &error, operations.context)) {
      renamed = true;
      break;
    }
    if (error != removalErrorAlreadyExists && error != removalErrorFileExists) break;
  }
  if (!renamed) {
    // Never under its own name: that path is resolved again at boot.
    bool held = error == removalErrorSharingViolation || error == removalErrorLockViolation;
    if (held) ++run.tally.filesHeld;
    report(run, name, path, held ? ListedFate::held : ListedFate::failed, false, held ? error : deleteError);
    return false;
  }
  unsigned long protectError = 0;
  bool scheduled = protectHeldWay(run, &protectError) && operations.deleteAtRestart(aside, &error, operations.context);
  if (!scheduled) {
    bool back = operations.renameAside(aside, path, &error, operations.context);
    report(run, name, path, ListedFate::failed, false, protectError ? protectError : deleteError,
           back ? nullptr : aside);
    return false;
  }
  char directory[removalPathSize];
  if (holdingDirectoryToRemove(path, run.installDirectory, directory, sizeof directory))
    run.restartDirectories.add(directory);
  ++run.tally.scheduled;
  report(run, name, path, ListedFate::scheduled, false, deleteError, aside);
  return true;
}

// Deletes the file unless it is to be left alone; 1 when it was tried and
// still exists and could not be scheduled either, else 0. A ".bat" twin
// (`twin`) that was never there is not reported.
uint32_t removeFile(Run& run, const char* name, const char* path, bool nextInSameDirectory, bool twin) {
  ListedFate fate;
  if (leaveAlone(run, path, nextInSameDirectory, &fate)) {
    ++run.tally.leftAlone;
    report(run, name, path, fate, false, 0);
    return 0;
  }
  const RemovalOperations& operations = run.operations;
  unsigned long error = 0;
  if (operations.deleteFile(path, &error, operations.context)) {
    if (error == 0 || !twin) report(run, name, path, error == 0 ? ListedFate::removed : ListedFate::absent, false, error);
    return 0;
  }
  // A running program cannot be deleted; this one's own script deletes it.
  if (operations.isOwnExecutable && operations.isOwnExecutable(path, operations.context)) {
    report(run, name, path, ListedFate::ownExecutable, false, 0);
    return 0;
  }
  if (operations.deleteAtRestart && operations.renameAside) {
    if (scheduleAtRestart(run, name, path, error)) return 0;
  } else {
    report(run, name, path, ListedFate::failed, false, error);
  }
  return 1;
}

// A name that could not be formed, or is reached through a link: left alone.
void leaveUnformed(Run& run, const char* name, bool directory) {
  if (isSafeRelativeName(name)) {
    ++run.tally.leftAlone;
    report(run, name, "", ListedFate::tooLong, directory, 0);
  } else {
    report(run, name, "", ListedFate::unsafe, directory, 0);
  }
}

void leaveBehindLink(Run& run, const char* name, const char* path, bool directory) {
  if (stateOf(run, path) == NameState::absent) {
    report(run, name, path, ListedFate::absent, directory, 0);
    return;
  }
  ++run.tally.leftAlone;
  report(run, name, path, ListedFate::throughLink, directory, 0);
}

void countEntry(const char*, bool, void* sink) { ++*static_cast<uint32_t*>(sink); }

// The directory that stayed still holds something. Windows refuses some
// removals for another reason first (a directory that is a running program's
// current directory), so it is listed to tell.
bool holdsSomething(const Run& run, const char* path, unsigned long error) {
  if (error == removalErrorDirectoryNotEmpty) return true;
  uint32_t entries = 0;
  return run.operations.listDirectory &&
         run.operations.listDirectory(path, countEntry, &entries, run.operations.context) && entries > 0;
}

// Removes a directory with its own hold released; a handle to it by another
// spelling (a short name) among those that stay held is let go too.
bool tryDirectory(Run& run, const char* path, unsigned long* error) {
  const RemovalOperations& operations = run.operations;
  releaseForTry(run, path);
  if (operations.removeDirectory(path, error, operations.context)) return true;
  if (*error != removalErrorSharingViolation || run.held.count() == 0) return false;
  run.held.releaseAll();
  return operations.removeDirectory(path, error, operations.context);
}

// A listed directory: removed when empty; one that holds files scheduled at
// restart is scheduled after them, and so is an empty one that cannot be
// removed now (in use); one kept by what it holds does not count, but one
// that stays for another reason does. One this run removed already after its
// files is not told again.
void removeListedDirectory(Run& run, const char* name, const char* path) {
  const RemovalOperations& operations = run.operations;
  unsigned long error = 0;
  if (tryDirectory(run, path, &error)) {
    if (error == 0 || !run.removedDirectories.find(path, strlen(path), nullptr))
      report(run, name, path, error == 0 ? ListedFate::removed : ListedFate::absent, true, error);
  } else if (holdsSomething(run, path, error) && !run.restartDirectories.holdsAny(path)) {
    report(run, name, path, ListedFate::kept, true, error);
  } else if (!operations.deleteAtRestart || !run.installHeld || !run.restartDirectories.add(path)) {
    ++run.tally.directoriesLeft;
    report(run, name, path, ListedFate::failed, true, error);
  }
}

// The directories that hold scheduled files, after all of those files: each
// held with the way to it and protected before it is scheduled.
void scheduleDirectories(Run& run) {
  const RemovalOperations& operations = run.operations;
  run.restartDirectories.sortDeepestFirst();
  for (uint32_t i = 0; i < run.restartDirectories.count(); ++i) {
    const char* directory = run.restartDirectories.at(i);
    unsigned long error = 0;
    if (run.held.reach(directory, run.start, true) && protectHeldWay(run, &error) &&
        operations.deleteAtRestart(directory, &error, operations.context)) {
      ++run.tally.scheduled;
      report(run, nullptr, directory, ListedFate::scheduled, true, 0);
    } else {
      ++run.tally.directoriesLeft;
      report(run, nullptr, directory, ListedFate::failed, true, error);
    }
  }
  run.held.releaseAll();
}

// The next listed file (after `name`, the `index`th) lies in the directory of
// `path`, spelt the same way but for the case of ASCII letters.
bool nextInSameDirectory(const char* installDirectory, const UninstallNameList& files, uint32_t index,
                         const char* name, const char* path) {
  if (index + 1 >= files.count) return false;
  char next[removalPathSize];
  if (!formRemovalPath(installDirectory, nextUninstallName(name), next, sizeof next)) return false;
  size_t length = directoryLength(path);
  return directoryLength(next) == length && equalsIgnoringAsciiCase(path, next, length);
}

// Held while anything may be scheduled, so that the first directory of every
// scheduled name's way cannot be swapped either.
void holdInstallDirectory(Run& run) {
  const RemovalOperations& operations = run.operations;
  if (!operations.deleteAtRestart || !operations.holdDirectory || run.start < 2) return;
  char directory[removalPathSize];
  size_t length = run.start - 1;
  if (length >= sizeof directory) return;
  memcpy(directory, run.installDirectory, length);
  directory[length] = '\0';
  run.installHeld = operations.holdDirectory(directory, &run.installHandle, operations.context) && run.installHandle;
}

}  // namespace

uint32_t removeListedNames(const char* installDirectory, const UninstallNameList& files,
                           const UninstallNameList& directories, const RemovalOperations& operations,
                           ListedRemovalTally* tally) {
  ListedRemovalTally ownTally;
  Run run(installDirectory, operations, tally ? *tally : ownTally);
  holdInstallDirectory(run);
  unsigned char* attempts = static_cast<unsigned char*>(malloc(files.count ? files.count : 1));
  // Without memory for a plan every file is followed by a try.
  bool planned = attempts && planDirectoryAttempts(installDirectory, files, attempts);
  char path[removalPathSize];
  char directory[removalPathSize];
  uint32_t left = 0;
  const char* name = files.first;
  for (uint32_t i = 0; i < files.count; ++i, name = nextUninstallName(name)) {
    if (!formRemovalPath(installDirectory, name, path, sizeof path)) {
      leaveUnformed(run, name, false);
      continue;
    }
    if (!run.held.reach(path, run.start, false)) {
      leaveBehindLink(run, name, path, false);
      continue;
    }
    // A ".cmd" name's twin lies beside it, so its directory is worth a listing.
    bool listWorth = hasCmdSuffix(path) || nextInSameDirectory(installDirectory, files, i, name, path);
    left += removeFile(run, name, path, listWorth, false);
    if (switchToBatCompanion(path)) left += removeFile(run, name, path, listWorth, true);
    if ((!planned || attempts[i]) && holdingDirectoryToRemove(path, installDirectory, directory, sizeof directory)) {
      unsigned long error = 0;
      if (tryDirectory(run, directory, &error) && error == 0) {
        run.removedDirectories.add(directory, strlen(directory), false);
        report(run, nullptr, directory, ListedFate::removed, true, 0);
      }
    }
  }
  free(attempts);

  // Listed directories go in their order, each only when empty; each is held
  // itself while it is checked.
  name = directories.first;
  for (uint32_t i = 0; i < directories.count; ++i, name = nextUninstallName(name)) {
    bool itself = false;
    if (!formRemovalPath(installDirectory, name, path, sizeof path)) {
      leaveUnformed(run, name, true);
    } else if (!run.held.reach(path, run.start, true, &itself)) {
      if (itself) {
        ++run.tally.leftAlone;
        report(run, name, path,
               stateOf(run, path) == NameState::unreadable ? ListedFate::unreadable : ListedFate::link, true, 0);
      } else {
        leaveBehindLink(run, name, path, true);
      }
    } else {
      removeListedDirectory(run, name, path);
    }
  }
  run.held.releaseAll();
  run.listing.forget();
  if (operations.deleteAtRestart) scheduleDirectories(run);
  run.tally.filesLeft += left;
  return left;
}
