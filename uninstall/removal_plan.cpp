// The plan of when the directory that holds a listed file is tried.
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
#include "removal_plan.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ascii_text.h"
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

uint32_t foldedHash(const char* text, size_t length) { return static_cast<uint32_t>(foldedAsciiHash(text, length)); }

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
