// One directory's listing, kept while the names in it are removed.
#include "directory_listing.h"

#include <cstring>

#include "ascii_text.h"

bool DirectoryListing::find(const char* path, size_t length, const char* name, bool mayList, bool* link,
                            const RemovalOperations& operations) {
  if (!holds(path, length)) {
    if (!mayList) return false;
    load(path, length, operations);
  }
  if (failed_) return false;
  return entries_.find(name, strlen(name), link);
}

bool DirectoryListing::holds(const char* path, size_t length) const {
  return directory_[0] && strlen(directory_) == length && equalsIgnoringAsciiCase(directory_, path, length);
}

void DirectoryListing::load(const char* path, size_t length, const RemovalOperations& operations) {
  memcpy(directory_, path, length);
  directory_[length] = '\0';
  entries_.clear();
  failed_ = false;
  failed_ = !operations.listDirectory(directory_, add, this, operations.context) || failed_;
}

// Two entries whose names fold alike (a directory that tells case apart) are
// one, a link when either is.
void DirectoryListing::add(const char* name, bool link, void* sink) {
  DirectoryListing& self = *static_cast<DirectoryListing*>(sink);
  if (self.failed_) return;
  size_t length = strlen(name);
  if (length >= removalPathSize || !self.entries_.add(name, length, link)) self.failed_ = true;
}
