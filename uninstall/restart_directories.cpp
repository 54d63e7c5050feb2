// The directories scheduled for deletion at restart after the files in them.
#include "restart_directories.h"

#include <cstdlib>
#include <cstring>

#include "ascii_text.h"
#include "path_text.h"
#include "removal_paths.h"

namespace {

// Counts separators, not names: "C:\A\B" gives 2 and "C:\A" gives 1, so a nested directory ranks
// deeper than its parent.
size_t componentsOf(const char* path) {
  size_t n = 0;
  for (; *path; ++path)
    if (isPathSeparator(*path)) ++n;
  return n;
}

}  // namespace

RestartDirectories::~RestartDirectories() { free(paths_); }

// The pointer goes stale when add grows the block, and sortDeepestFirst can put another path
// behind it.
const char* RestartDirectories::at(uint32_t index) const { return paths_ + static_cast<size_t>(index) * removalPathSize; }

bool RestartDirectories::add(const char* directory) {
  size_t length = strlen(directory);
  if (length >= removalPathSize) return false;
  for (uint32_t i = count_; i-- > 0;)
    if (strlen(at(i)) == length && equalsIgnoringAsciiCase(at(i), directory, length)) return true;
  if (count_ == capacity_) {
    uint32_t capacity = capacity_ ? 2 * capacity_ : 16;
    // Keeps the block below 2 GB, which also stops the doubling above from wrapping.
    if (capacity > 0x7FFFFFFF / removalPathSize) return false;
    // Checked before it replaces paths_: when realloc fails, the old block and its entries stay
    // valid and owned.
    char* paths = static_cast<char*>(realloc(paths_, static_cast<size_t>(capacity) * removalPathSize));
    if (!paths) return false;
    paths_ = paths;
    capacity_ = capacity;
  }
  memcpy(paths_ + static_cast<size_t>(count_) * removalPathSize, directory, length + 1);
  ++count_;
  return true;
}

// A prefix match that must end at a component: "C:\A" matches a held "C:\A\B" but not "C:\AB".
// `directory` needs to come without a trailing separator.
bool RestartDirectories::holdsAny(const char* directory) const {
  size_t length = strlen(directory);
  for (uint32_t i = 0; i < count_; ++i) {
    const char* held = at(i);
    if (strlen(held) >= length && equalsIgnoringAsciiCase(held, directory, length) &&
        (held[length] == '\0' || isPathSeparator(held[length])))
      return true;
  }
  return false;
}

// An insertion sort: there are as many as directories hold files in use,
// which are few.
void RestartDirectories::sortDeepestFirst() {
  char moving[removalPathSize];
  for (uint32_t i = 1; i < count_; ++i) {
    char* entry = paths_ + static_cast<size_t>(i) * removalPathSize;
    size_t depth = componentsOf(entry);
    // Entries of equal depth keep their order. Depths 1, 3, 2 become 3, 1, 2, then 3, 2, 1.
    uint32_t j = i;
    while (j > 0 && componentsOf(at(j - 1)) < depth) --j;
    if (j == i) continue;
    // Saved first, because the shift below overwrites this slot.
    memcpy(moving, entry, removalPathSize);
    char* to = paths_ + static_cast<size_t>(j) * removalPathSize;
    memmove(to + removalPathSize, to, static_cast<size_t>(i - j) * removalPathSize);
    memcpy(to, moving, removalPathSize);
  }
}
