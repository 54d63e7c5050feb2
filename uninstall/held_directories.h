// The one walk that checks a path's directories for links: each directory on
// the way below a base (the installation directory for the removal, the root
// for the log) is opened, without sharing its deletion, and checked for being
// a link while it is open, so that none of them can be renamed and replaced
// by a link while the uninstaller works through it. No system call: opening
// and checking are the removal's operations.
#pragma once

#include <cstddef>

#include "removal_operations.h"
#include "removal_paths.h"

class HeldDirectories {
 public:
  explicit HeldDirectories(const RemovalOperations& operations) : operations_(operations) {}
  HeldDirectories(const HeldDirectories&) = delete;
  HeldDirectories& operator=(const HeldDirectories&) = delete;
  ~HeldDirectories() { releaseAll(); }

  // Holds every directory of `path` whose name begins at or after `start`
  // (the length of the base with its separator): each prefix that ends before
  // a separator, and `path` itself when `holdLast`. Components end at '\' or
  // '/'; an empty one (a doubled separator) names no directory, and no prefix
  // ends in a separator, since a link read with a trailing backslash shows as
  // the directory it leads to. Those already held for the last path that
  // `path` passes through stay held and are not checked again. False when
  // one is a link or cannot be read (`lastFailed` tells whether that was
  // `path` itself); what this call added is then released.
  bool reach(const char* path, size_t start, bool holdLast, bool* lastFailed = nullptr);

  // Releases `directory` (a held one, or one the held ones lie in) and every
  // held directory inside it; those around it stay held.
  void releaseFrom(const char* directory);
  void releaseAll();

  // The held directories, outermost first: the path of the deepest, and the
  // length of each one's prefix of it.
  size_t count() const { return count_; }
  const char* deepest() const { return path_; }
  size_t end(size_t index) const { return ends_[index]; }

 private:
  void releaseDownTo(size_t keep);

  const RemovalOperations& operations_;
  char path_[removalPathSize] = "";
  size_t ends_[maxLinkChecks];
  void* handles_[maxLinkChecks];
  size_t count_ = 0;
};
