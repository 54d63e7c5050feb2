// The removal of the listed files and directories, and the plan of when the
// directory that holds a file is tried.
//
// Without the plan a directory would be tried after each of its files. A try
// only succeeds on an empty directory, and during the removal nothing ever
// enters a directory, so the try after a directory's last listed file finds it
// empty whenever an earlier one would have, and the directory itself ends the
// same. What an earlier success changes is only that the directory is gone
// sooner, which only a try of the directory that holds it can see; each such
// try is therefore preceded, for every directory inside it whose last file is
// still to come, by one try after that directory's last file listed before it
// (and so on downwards). The directories are told apart by their paths,
// ignoring the case of ASCII letters, as Windows does; the directory around
// one is its path cut at the last backslash, so a directory spelt with '/'
// or a doubled backslash is not seen inside another.
//
// Before anything is removed through a path, the directories it passes
// through below the install directory are checked for links, and so is the
// name itself: a link there would lead the removal, with the uninstaller's
// rights, to files that are not the product's. The files of one directory
// come one after another, so the deepest directory found to be no link is
// remembered and its part of the next path not read again; and the names
// themselves are looked up in one listing of the directory that holds them,
// which gives every entry's attributes at once, links included (a name the
// listing does not show, or a listing that fails, is read on its own). Once a
// directory has been tried for removal it may be gone, and what was found,
// the listing too, is forgotten.
//
// The directories found to be no link are held open, without sharing their
// deletion, until the next directory is tried: so none of them can be
// renamed and replaced by a link while the names in it are removed. Each is
// closed before a directory is removed, since its own handle would keep it.
// (Checking every directory again before each deletion would do the same at
// a read per directory per name; holding costs one open per directory.)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ascii_text.h"
#include "listed_removal.h"
#include "path_text.h"
#include "removal_paths.h"
#include "restart_directories.h"

namespace {

const uint32_t none = 0xFFFFFFFF;
const uint32_t maxPlannedFiles = 1u << 26;

// A directory that directly holds listed files.
struct HoldingDirectory {
  const char* firstName;  // a file it holds, to form its path again
  uint32_t hash;
  uint32_t lastFile;
  uint32_t parent;  // the holding directory it lies in directly, or none
  uint32_t firstChild;
  uint32_t nextSibling;
};

// Everything the plan needs, in one allocation.
struct Plan {
  const char* installDirectory;
  uint32_t* directoryOf;   // per file: its holding directory, or none
  uint32_t* previousFile;  // per file: the file before it in the same directory, or none
  uint32_t* slots;         // hash table of directory index + 1, 0 when free
  uint32_t slotMask;
  HoldingDirectory* directories;
  uint32_t directoryCount;
  uint32_t* scratch;  // one directory's tries, then the order of directories
};

uint32_t foldedHash(const char* text, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(foldAsciiCase(text[i]))) * 16777619u;
  return hash;
}

// The directory the worker would try after the file `name`: false when it
// tries none (the name is skipped, or the file lies in the install directory).
bool holdingDirectoryOf(const char* installDirectory, const char* name, char* directory) {
  char path[removalPathSize];
  return formRemovalPath(installDirectory, name, path, sizeof path) &&
         holdingDirectoryToRemove(path, installDirectory, directory, removalPathSize);
}

// The slot that holds `text` (its first `length` characters), or the free
// slot where it would go.
uint32_t* slotOf(Plan& plan, const char* text, size_t length, uint32_t hash) {
  for (uint32_t i = hash & plan.slotMask;; i = (i + 1) & plan.slotMask) {
    uint32_t* slot = plan.slots + i;
    if (*slot == 0) return slot;
    const HoldingDirectory& d = plan.directories[*slot - 1];
    char known[removalPathSize];
    if (d.hash == hash && holdingDirectoryOf(plan.installDirectory, d.firstName, known) && strlen(known) == length &&
        equalsIgnoringAsciiCase(known, text, length))
      return slot;
  }
}

void findDirectories(Plan& plan, const UninstallNameList& files) {
  const char* name = files.first;
  for (uint32_t i = 0; i < files.count; ++i, name = nextUninstallName(name)) {
    plan.directoryOf[i] = plan.previousFile[i] = none;
    char directory[removalPathSize];
    if (!holdingDirectoryOf(plan.installDirectory, name, directory)) continue;
    size_t length = strlen(directory);
    uint32_t hash = foldedHash(directory, length);
    uint32_t* slot = slotOf(plan, directory, length, hash);
    if (*slot == 0) {
      plan.directories[plan.directoryCount] = {name, hash, none, none, none, none};
      *slot = ++plan.directoryCount;
    }
    HoldingDirectory& d = plan.directories[*slot - 1];
    plan.directoryOf[i] = *slot - 1;
    plan.previousFile[i] = d.lastFile;
    d.lastFile = i;
  }
}

// The holding directory each one lies in directly, by its path without the
// last component.
void linkParents(Plan& plan) {
  for (uint32_t i = 0; i < plan.directoryCount; ++i) {
    HoldingDirectory& d = plan.directories[i];
    char directory[removalPathSize];
    holdingDirectoryOf(plan.installDirectory, d.firstName, directory);
    const char* lastBackslash = strrchr(directory, '\\');
    if (!lastBackslash) continue;
    size_t length = static_cast<size_t>(lastBackslash - directory);
    uint32_t parent = *slotOf(plan, directory, length, foldedHash(directory, length));
    if (parent == 0) continue;
    d.parent = parent - 1;
    d.nextSibling = plan.directories[d.parent].firstChild;
    plan.directories[d.parent].firstChild = i;
  }
}

// Adds to `child` a try after its last file listed before each try of its
// parent that comes while the child still has files to come.
void tryChildBeforeParent(Plan& plan, const uint32_t* parentTries, uint32_t parentTryCount, uint32_t child,
                          unsigned char* attempts) {
  uint32_t file = plan.directories[child].lastFile;
  for (uint32_t t = 0; t < parentTryCount; ++t) {  // latest first
    uint32_t parentTry = parentTries[t];
    while (file != none && file > parentTry) file = plan.previousFile[file];
    if (file == none) return;
    if (file != plan.directories[child].lastFile) attempts[file] = 1;
  }
}

// Parents before children, so that a directory's tries are all known before
// those of the directories inside it are derived from them.
void addTriesForParents(Plan& plan, unsigned char* attempts) {
  uint32_t* order = plan.scratch;
  uint32_t ordered = 0;
  for (uint32_t i = 0; i < plan.directoryCount; ++i)
    if (plan.directories[i].parent == none) order[ordered++] = i;
  uint32_t* tries = plan.scratch + plan.directoryCount;
  for (uint32_t next = 0; next < ordered; ++next) {
    const HoldingDirectory& d = plan.directories[order[next]];
    if (d.firstChild == none) continue;
    uint32_t tryCount = 0;
    for (uint32_t file = d.lastFile; file != none; file = plan.previousFile[file])
      if (attempts[file]) tries[tryCount++] = file;
    for (uint32_t child = d.firstChild; child != none; child = plan.directories[child].nextSibling) {
      tryChildBeforeParent(plan, tries, tryCount, child, attempts);
      order[ordered++] = child;
    }
  }
}

// The entries of one directory as its listing gave them, each with whether it
// is a link, found by name ignoring the case of ASCII letters. Its storage is
// kept from one directory to the next.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  ~DirectoryListing() {
    free(text_);
    free(slots_);
  }

  void forget() { directory_[0] = '\0'; }

  // Whether `name` is a link by the listing of the directory whose path is the
  // first `length` characters of `path`, listed now (when `mayList`) unless it
  // is the one held. False when the listing does not show the name, could not
  // be made or was not to be made.
  bool find(const char* path, size_t length, const char* name, bool mayList, bool* link,
            const RemovalOperations& operations) {
    if (!holds(path, length)) {
      if (!mayList) return false;
      load(path, length, operations);
    }
    if (failed_ || entries_ == 0) return false;
    size_t nameLength = strlen(name);
    uint32_t hash = foldedHash(name, nameLength);
    for (uint32_t i = hash & (slotCount_ - 1); slots_[i]; i = (i + 1) & (slotCount_ - 1)) {
      const char* entry = text_ + slots_[i];
      if (equalsIgnoringAsciiCase(entry, name, nameLength) && entry[nameLength] == '\0') {
        *link = entry[-1] == '1';
        return true;
      }
    }
    return false;
  }

 private:
  bool holds(const char* path, size_t length) const {
    return directory_[0] && strlen(directory_) == length && equalsIgnoringAsciiCase(directory_, path, length);
  }

  void load(const char* path, size_t length, const RemovalOperations& operations) {
    memcpy(directory_, path, length);
    directory_[length] = '\0';
    used_ = 1;  // offset 0 stands for a free slot
    entries_ = 0;
    if (slots_) memset(slots_, 0, slotCount_ * sizeof *slots_);
    failed_ = false;
    failed_ = !operations.listDirectory(directory_, add, this, operations.context) || failed_;
  }

  // One entry: its link flag, its name and a zero byte in the text; two
  // entries whose names fold alike (a directory that tells case apart) are
  // one, a link when either is.
  static void add(const char* name, bool link, void* sink) {
    DirectoryListing& self = *static_cast<DirectoryListing*>(sink);
    if (self.failed_) return;
    size_t length = strlen(name);
    if (length >= removalPathSize || !self.room(length + 2)) {
      self.failed_ = true;
      return;
    }
    uint32_t hash = foldedHash(name, length);
    uint32_t i = hash & (self.slotCount_ - 1);
    for (; self.slots_[i]; i = (i + 1) & (self.slotCount_ - 1)) {
      char* entry = self.text_ + self.slots_[i];
      if (equalsIgnoringAsciiCase(entry, name, length) && entry[length] == '\0') {
        if (link) entry[-1] = '1';
        return;
      }
    }
    self.text_[self.used_] = link ? '1' : '0';
    memcpy(self.text_ + self.used_ + 1, name, length + 1);
    self.slots_[i] = static_cast<uint32_t>(self.used_ + 1);
    self.used_ += length + 2;
    ++self.entries_;
  }

  // Room for `bytes` more text and one more entry in a table at most half full.
  bool room(size_t bytes) {
    if (used_ + bytes > textCapacity_) {
      size_t capacity = textCapacity_ ? textCapacity_ : 4096;
      while (used_ + bytes > capacity) capacity *= 2;
      if (capacity > 0x7FFFFFFF) return false;
      char* text = static_cast<char*>(realloc(text_, capacity));
      if (!text) return false;
      text_ = text;
      textCapacity_ = capacity;
    }
    if (2 * (entries_ + 1) <= slotCount_) return true;
    uint32_t count = slotCount_ ? 2 * slotCount_ : 256;
    uint32_t* slots = static_cast<uint32_t*>(calloc(count, sizeof *slots));
    if (!slots) return false;
    for (uint32_t j = 0; j < slotCount_; ++j) {
      if (!slots_[j]) continue;
      const char* entry = text_ + slots_[j];
      uint32_t i = foldedHash(entry, strlen(entry)) & (count - 1);
      while (slots[i]) i = (i + 1) & (count - 1);
      slots[i] = slots_[j];
    }
    free(slots_);
    slots_ = slots;
    slotCount_ = count;
    return true;
  }

  char directory_[removalPathSize] = "";
  char* text_ = nullptr;
  size_t used_ = 1;
  size_t textCapacity_ = 0;
  uint32_t* slots_ = nullptr;  // offset of an entry's name in text_, 0 when free
  uint32_t slotCount_ = 0;
  uint32_t entries_ = 0;
  bool failed_ = false;
};

// The length of the directory part of `path`, before its last separator.
size_t directoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; ++i)
    if (isPathSeparator(path[i])) length = i;
  return length;
}

// The state of one removal run: what was found to be no link and is held
// open, the listing, the files scheduled at restart and their directories.
struct Run {
  Run(const char* install, const RemovalOperations& ops, ListedRemovalTally& counts)
      : installDirectory(install), operations(ops), tally(counts) {}
  const char* installDirectory;
  const RemovalOperations& operations;
  ListedRemovalTally& tally;
  // The deepest directory found to be no link (or ""), and the handles that
  // hold it and every directory above it, outermost first.
  char checked[removalPathSize] = "";
  void* held[maxLinkChecks];
  size_t heldCount = 0;
  DirectoryListing listing;
  RestartDirectories restartDirectories;
  unsigned asideNumber = 0;
};

void report(Run& run, const char* name, const char* path, ListedFate fate, bool directory, unsigned long error,
            const char* renamedTo = nullptr) {
  if (!run.tally.sink) return;
  ListedNameReport r = {name, path, renamedTo, fate, directory, error};
  run.tally.sink(r, run.tally.sinkContext);
}

void releaseHeld(Run& run) {
  while (run.heldCount > 0) {
    void* handle = run.held[--run.heldCount];
    if (handle && run.operations.releaseDirectory) run.operations.releaseDirectory(handle, run.operations.context);
  }
  run.checked[0] = '\0';
}

// Before a directory is tried: nothing found is kept, nothing held.
void forgetChecked(Run& run) {
  releaseHeld(run);
  run.listing.forget();
}

// `checked` is a directory of `path`, above its last component.
bool continuesChecked(const char* checked, const char* path) {
  size_t known = strlen(checked);
  return known > 0 && known < strlen(path) && isPathSeparator(path[known]) &&
         equalsIgnoringAsciiCase(path, checked, known);
}

// No directory on the way from the install directory to `path` is a link;
// each is held from now on. What was found for the last path is kept where
// this one goes on below it.
bool reachedWithoutLink(Run& run, const char* path) {
  if (!continuesChecked(run.checked, path)) releaseHeld(run);
  size_t ends[maxLinkChecks];
  size_t count = directoriesToCheckForLinks(run.installDirectory, path, run.checked, ends);
  const RemovalOperations& operations = run.operations;
  char directory[removalPathSize];
  for (size_t i = 0; i < count; ++i) {
    memcpy(directory, path, ends[i]);
    directory[ends[i]] = '\0';
    bool through;
    if (operations.holdDirectory && run.heldCount < maxLinkChecks) {
      void* handle = nullptr;
      through = operations.holdDirectory(directory, &handle, operations.context);
      if (through) run.held[run.heldCount++] = handle;
    } else {
      through = !operations.mustLeaveAlone(directory, operations.context);
    }
    if (!through) {
      releaseHeld(run);
      return false;
    }
  }
  if (count > 0) memcpy(run.checked, directory, ends[count - 1] + 1);
  return true;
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

// Renames the file that stayed aside and schedules that name for deletion at
// restart, or its own name when it cannot be renamed; its directory is
// scheduled after it. False when nothing could be scheduled: the file is then
// under its own name again where it could be put back.
bool scheduleAtRestart(Run& run, const char* name, const char* path, unsigned long deleteError) {
  const RemovalOperations& operations = run.operations;
  if (!operations.deleteAtRestart) return false;
  char aside[removalPathSize];
  bool renamed = false;
  unsigned long error = 0;
  // A name someone took already is passed over, within a bound.
  for (int tries = 0; operations.renameAside && tries < 100; ++tries) {
    if (!formAsideName(path, ++run.asideNumber, aside, sizeof aside)) break;
    if (operations.renameAside(path, aside, &error, operations.context)) {
      renamed = true;
      break;
    }
    if (error != removalErrorAlreadyExists && error != removalErrorFileExists) break;
  }
  const char* target = renamed ? aside : path;
  if (!operations.deleteAtRestart(target, &error, operations.context)) {
    bool back = renamed && operations.renameAside(aside, path, &error, operations.context);
    report(run, name, path, ListedFate::failed, false, deleteError, renamed && !back ? aside : nullptr);
    return false;
  }
  char directory[removalPathSize];
  if (holdingDirectoryToRemove(path, run.installDirectory, directory, sizeof directory))
    run.restartDirectories.add(directory);
  ++run.tally.scheduled;
  report(run, name, path, ListedFate::scheduled, false, deleteError, renamed ? aside : nullptr);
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
  if (scheduleAtRestart(run, name, path, error)) return 0;
  // A failed scheduling has reported the file already.
  if (!operations.deleteAtRestart) report(run, name, path, ListedFate::failed, false, error);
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

// A listed directory: removed when empty; one that holds files scheduled at
// restart is scheduled after them, and so is an empty one that cannot be
// removed now (in use); one kept by what it holds does not count, but one
// that stays for another reason does.
void removeListedDirectory(Run& run, const char* name, const char* path) {
  const RemovalOperations& operations = run.operations;
  forgetChecked(run);
  unsigned long error = 0;
  if (operations.removeDirectory(path, &error, operations.context)) {
    report(run, name, path, error == 0 ? ListedFate::removed : ListedFate::absent, true, error);
  } else if (holdsSomething(run, path, error) && !run.restartDirectories.holdsAny(path)) {
    report(run, name, path, ListedFate::kept, true, error);
  } else if (!operations.deleteAtRestart || !run.restartDirectories.add(path)) {
    ++run.tally.directoriesLeft;
    report(run, name, path, ListedFate::failed, true, error);
  }
}

// The directories that hold scheduled files, after all of those files.
void scheduleDirectories(Run& run) {
  const RemovalOperations& operations = run.operations;
  run.restartDirectories.sortDeepestFirst();
  for (uint32_t i = 0; i < run.restartDirectories.count(); ++i) {
    const char* directory = run.restartDirectories.at(i);
    unsigned long error = 0;
    if (operations.deleteAtRestart(directory, &error, operations.context)) {
      ++run.tally.scheduled;
      report(run, nullptr, directory, ListedFate::scheduled, true, 0);
    } else {
      ++run.tally.directoriesLeft;
      report(run, nullptr, directory, ListedFate::failed, true, error);
    }
  }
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

}  // namespace

bool planDirectoryAttempts(const char* installDirectory, const UninstallNameList& files, unsigned char* attempts) {
  const uint32_t n = files.count;
  if (n == 0) return true;
  // A list of more than 2^26 files (no installation has one) gets no plan;
  // this keeps every size below within 32 bits.
  if (n > maxPlannedFiles) return false;
  // A table of at least twice as many slots as there can be directories.
  uint32_t slotCount = 16;
  while (slotCount < 2 * n) slotCount *= 2;
  const uint64_t bytes = static_cast<uint64_t>(n) * (sizeof(HoldingDirectory) + 4 * sizeof(uint32_t)) +
                         static_cast<uint64_t>(slotCount) * sizeof(uint32_t);
  if (bytes > 0x7FFFFFFF) return false;
  void* block = calloc(1, static_cast<size_t>(bytes));
  if (!block) return false;

  Plan plan;
  plan.installDirectory = installDirectory;
  plan.directories = static_cast<HoldingDirectory*>(block);
  plan.directoryOf = reinterpret_cast<uint32_t*>(plan.directories + n);
  plan.previousFile = plan.directoryOf + n;
  plan.scratch = plan.previousFile + n;  // 2n: the order of directories, then one's tries
  plan.slots = plan.scratch + 2 * static_cast<size_t>(n);
  plan.slotMask = slotCount - 1;
  plan.directoryCount = 0;

  findDirectories(plan, files);
  memset(attempts, 0, n);
  for (uint32_t i = 0; i < plan.directoryCount; ++i) attempts[plan.directories[i].lastFile] = 1;
  linkParents(plan);
  addTriesForParents(plan, attempts);
  free(block);
  return true;
}

uint32_t removeListedNames(const char* installDirectory, const UninstallNameList& files,
                           const UninstallNameList& directories, const RemovalOperations& operations,
                           ListedRemovalTally* tally) {
  ListedRemovalTally ownTally;
  Run run(installDirectory, operations, tally ? *tally : ownTally);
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
    if (!reachedWithoutLink(run, path)) {
      leaveBehindLink(run, name, path, false);
      continue;
    }
    // A ".cmd" name's twin lies beside it, so its directory is worth a listing.
    bool listWorth = hasCmdSuffix(path) || nextInSameDirectory(installDirectory, files, i, name, path);
    left += removeFile(run, name, path, listWorth, false);
    if (switchToBatCompanion(path)) left += removeFile(run, name, path, listWorth, true);
    if ((!planned || attempts[i]) && holdingDirectoryToRemove(path, installDirectory, directory, sizeof directory)) {
      // Its own handle would keep it.
      forgetChecked(run);
      unsigned long error = 0;
      if (operations.removeDirectory(directory, &error, operations.context) && error == 0)
        report(run, nullptr, directory, ListedFate::removed, true, 0);
    }
  }
  free(attempts);

  // Listed directories go in their order, each only when empty.
  name = directories.first;
  for (uint32_t i = 0; i < directories.count; ++i, name = nextUninstallName(name)) {
    if (!formRemovalPath(installDirectory, name, path, sizeof path)) {
      leaveUnformed(run, name, true);
    } else if (!reachedWithoutLink(run, path)) {
      leaveBehindLink(run, name, path, true);
    } else if (operations.mustLeaveAlone(path, operations.context)) {
      ++run.tally.leftAlone;
      report(run, name, path, stateOf(run, path) == NameState::unreadable ? ListedFate::unreadable : ListedFate::link,
             true, 0);
    } else {
      removeListedDirectory(run, name, path);
    }
  }
  forgetChecked(run);
  if (operations.deleteAtRestart) scheduleDirectories(run);
  run.tally.filesLeft += left;
  return left;
}
