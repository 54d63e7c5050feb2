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
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ascii_text.h"
#include "listed_removal.h"
#include "path_text.h"
#include "removal_paths.h"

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

// No directory on the way from the install directory to `path` is a link.
// `checked` is the deepest directory found to be no link so far (or ""), and
// becomes the deepest one of this path when all of them are found so.
bool reachedWithoutLink(const char* installDirectory, const char* path, char* checked,
                        const RemovalOperations& operations) {
  size_t ends[maxLinkChecks];
  size_t count = directoriesToCheckForLinks(installDirectory, path, checked, ends);
  char directory[removalPathSize];
  for (size_t i = 0; i < count; ++i) {
    memcpy(directory, path, ends[i]);
    directory[ends[i]] = '\0';
    if (operations.mustLeaveAlone(directory, operations.context)) return false;
  }
  if (count > 0) memcpy(checked, directory, ends[count - 1] + 1);
  return true;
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

// True when the name at `path` is to be left alone: a link, or unreadable.
// Looked up in the listing of its directory when the name is a plain last
// component, else read on its own. A directory is listed anew only for a
// name whose next listed file lies in it too (`nextInSameDirectory`), so
// that names of directories listed in turn cost no listing each.
bool leaveAlone(const char* path, bool nextInSameDirectory, DirectoryListing& listing,
                const RemovalOperations& operations) {
  size_t length = directoryLength(path);
  bool link = false;
  if (operations.listDirectory && length > 0 && !isPathSeparator(path[length - 1]) && path[length + 1] &&
      listing.find(path, length, path + length + 1, nextInSameDirectory, &link, operations))
    return link;
  return operations.mustLeaveAlone(path, operations.context);
}

// Deletes the file unless it is to be left alone; 1 when it was tried and
// still exists, else 0.
uint32_t deleteUnlessLink(const char* path, bool nextInSameDirectory, DirectoryListing& listing,
                          const RemovalOperations& operations) {
  if (leaveAlone(path, nextInSameDirectory, listing, operations)) return 0;
  return operations.deleteFile(path, operations.context) ? 0 : 1;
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
                           const UninstallNameList& directories, const RemovalOperations& operations) {
  unsigned char* attempts = static_cast<unsigned char*>(malloc(files.count ? files.count : 1));
  // Without memory for a plan every file is followed by a try.
  bool planned = attempts && planDirectoryAttempts(installDirectory, files, attempts);
  char path[removalPathSize];
  char directory[removalPathSize];
  char checked[removalPathSize] = "";
  DirectoryListing listing;
  uint32_t left = 0;
  const char* name = files.first;
  for (uint32_t i = 0; i < files.count; ++i, name = nextUninstallName(name)) {
    if (!formRemovalPath(installDirectory, name, path, sizeof path) ||
        !reachedWithoutLink(installDirectory, path, checked, operations))
      continue;
    // A ".cmd" name's twin lies beside it, so its directory is worth a listing.
    bool listWorth = hasCmdSuffix(path) || nextInSameDirectory(installDirectory, files, i, name, path);
    left += deleteUnlessLink(path, listWorth, listing, operations);
    if (switchToBatCompanion(path)) left += deleteUnlessLink(path, listWorth, listing, operations);
    if ((!planned || attempts[i]) && holdingDirectoryToRemove(path, installDirectory, directory, sizeof directory)) {
      operations.removeDirectory(directory, operations.context);
      checked[0] = '\0';
      listing.forget();
    }
  }
  free(attempts);

  // Listed directories go in their order, each only when empty.
  name = directories.first;
  for (uint32_t i = 0; i < directories.count; ++i, name = nextUninstallName(name)) {
    if (formRemovalPath(installDirectory, name, path, sizeof path) &&
        reachedWithoutLink(installDirectory, path, checked, operations) &&
        !operations.mustLeaveAlone(path, operations.context)) {
      operations.removeDirectory(path, operations.context);
      checked[0] = '\0';
    }
  }
  return left;
}
