// The file names of the program group's items.
#include "program_group_items.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns captions into zero-terminated names packed back to back in one block. One pass over the
// captions sizes the block and a second fills it, both skipping what isItemCaption refuses. The
// two lists point into that block, so they hold only until the next build or the object's
// destruction.
const char* const itemExtensions[] = {".lnk", ".pif"};

}  // namespace

bool isItemCaption(const char* caption) {
  bool onlyDotsAndBlanks = true;
  for (const char* p = caption; *p; ++p) {
    // Unsigned, or bytes from 0x80 up would pass for control characters where char is signed.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || strchr("\\/:*?\"<>|", c)) return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks;
}

GroupItemFiles::~GroupItemFiles() { free(storage_); }

bool GroupItemFiles::build(const UninstallNameList& captions) {
  free(storage_);
  storage_ = nullptr;
  files = {nullptr, 0};
  directories = {nullptr, 0};
  const size_t folderLength = strlen(programGroupName);
  // Each item file: the folder, a backslash, the caption, ".lnk", a zero.
  size_t room = folderLength + 1;
  const char* caption = captions.first;
  for (uint32_t i = 0; i < captions.count; ++i, caption = nextUninstallName(caption))
    if (isItemCaption(caption)) room += 2 * (folderLength + 1 + strlen(caption) + 5);
  storage_ = static_cast<char*>(malloc(room));
  if (!storage_) return false;
  char* at = storage_;
  uint32_t count = 0;
  caption = captions.first;
  for (uint32_t i = 0; i < captions.count; ++i, caption = nextUninstallName(caption)) {
    if (!isItemCaption(caption)) continue;
    for (const char* extension : itemExtensions) {
      size_t length = strlen(caption);
      memcpy(at, programGroupName, folderLength);
      at[folderLength] = '\\';
      memcpy(at + folderLength + 1, caption, length);
      memcpy(at + folderLength + 1 + length, extension, 5);
      at += folderLength + 1 + length + 5;
      ++count;
    }
  }
  if (count) files = {storage_, count};
  // Fills the folderLength + 1 bytes that room began with, so the directory is listed even when no
  // caption was accepted.
  memcpy(at, programGroupName, folderLength + 1);
  directories = {at, 1};
  return true;
}
