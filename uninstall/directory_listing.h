// The entries of one directory as its listing gave them, each with whether it
// is a link, found by name ignoring the case of ASCII letters; the removal
// reads a directory's names from it instead of one by one. No system call:
// the listing is one of the removal's operations.
#pragma once

#include <cstddef>

#include "folded_name_table.h"
#include "removal_operations.h"
#include "removal_paths.h"

class DirectoryListing {
 public:
  void forget() { directory_[0] = '\0'; }

  // Whether `name` is a link by the listing of the directory whose path is the
  // first `length` characters of `path`, listed now (when `mayList`) unless it
  // is the one held. False when the listing does not show the name, could not
  // be made or was not to be made.
  bool find(const char* path, size_t length, const char* name, bool mayList, bool* link,
            const RemovalOperations& operations);

 private:
  bool holds(const char* path, size_t length) const;
  void load(const char* path, size_t length, const RemovalOperations& operations);
  static void add(const char* name, bool link, void* sink);

  char directory_[removalPathSize] = "";
  FoldedNameTable entries_;
  bool failed_ = false;
};
