// The directories on the way to a path, held open and checked for links.
#include "held_directories.h"

#include <cstring>

#include "ascii_text.h"
#include "path_text.h"

bool HeldDirectories::reach(const char* path, size_t start, bool holdLast, bool* lastFailed) {
  if (lastFailed) *lastFailed = false;
  size_t length = strlen(path);
  if (length >= removalPathSize) {
    releaseAll();
    return false;
  }
  size_t targets[maxLinkChecks];
  size_t targetCount = 0;
  for (size_t i = start + 1; i < length && targetCount < maxLinkChecks; ++i)
    if (isPathSeparator(path[i]) && !isPathSeparator(path[i - 1])) targets[targetCount++] = i;
  if (holdLast && length > start && !isPathSeparator(path[length - 1]) && targetCount < maxLinkChecks)
    targets[targetCount++] = length;
  // What is held already and lies on this path stays.
  size_t keep = 0;
  while (keep < count_ && keep < targetCount && ends_[keep] == targets[keep]) ++keep;
  while (keep > 0 && !equalsIgnoringAsciiCase(path_, path, ends_[keep - 1])) --keep;
  releaseDownTo(keep);
  memcpy(path_, path, length + 1);
  char directory[removalPathSize];
  for (size_t i = keep; i < targetCount; ++i) {
    memcpy(directory, path, targets[i]);
    directory[targets[i]] = '\0';
    void* handle = nullptr;
    bool through = operations_.holdDirectory ? operations_.holdDirectory(directory, &handle, operations_.context)
                                             : !operations_.mustLeaveAlone(directory, operations_.context);
    if (!through) {
      if (lastFailed) *lastFailed = targets[i] == length;
      releaseDownTo(keep);
      return false;
    }
    ends_[count_] = targets[i];
    handles_[count_++] = handle;
  }
  return true;
}

void HeldDirectories::releaseFrom(const char* directory) {
  // The first held one that is `directory` or lies in it, and all after it.
  size_t length = strlen(directory);
  size_t keep = 0;
  while (keep < count_ && (ends_[keep] < length || !equalsIgnoringAsciiCase(path_, directory, length) ||
                           !(path_[length] == '\0' || isPathSeparator(path_[length]))))
    ++keep;
  releaseDownTo(keep);
}

void HeldDirectories::releaseAll() { releaseDownTo(0); }

void HeldDirectories::releaseDownTo(size_t keep) {
  while (count_ > keep) {
    void* handle = handles_[--count_];
    if (handle && operations_.releaseDirectory) operations_.releaseDirectory(handle, operations_.context);
  }
  if (count_ == 0) path_[0] = '\0';
}
