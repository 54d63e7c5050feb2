// The directories that hold files scheduled for deletion when Windows
// restarts: they are scheduled after those files, the deepest first, so that
// at boot each is empty by the time its turn comes (Windows carries the
// scheduled operations out in their order). No system call.
#pragma once

#include <cstddef>
#include <cstdint>

class RestartDirectories {
 public:
  RestartDirectories() = default;
  RestartDirectories(const RestartDirectories&) = delete;
  RestartDirectories& operator=(const RestartDirectories&) = delete;
  ~RestartDirectories();

  // Adds a directory (a full path without a trailing backslash) unless it is
  // already there, compared ignoring the case of ASCII letters. False when
  // there is no memory for it or it would not fit a removal path.
  bool add(const char* directory);

  // `directory` is one of those added or lies around one of them.
  bool holdsAny(const char* directory) const;

  // Puts the directories in the order in which they are scheduled: more
  // components first, so that each comes after every one inside it.
  void sortDeepestFirst();

  uint32_t count() const { return count_; }
  const char* at(uint32_t index) const;

 private:
  char* paths_ = nullptr;  // count_ entries of removalPathSize bytes
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};
