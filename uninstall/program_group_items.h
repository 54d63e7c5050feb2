// The program group's items as files: what the uninstaller removes from a
// Programs folder itself when no shell answers over DDE. No system call.
#pragma once

#include <cstdint>

#include "uninstall_data.h"

// The group the installer creates; its folder below a Programs folder has
// this name.
const char programGroupName[] = "Ulvane";

// True for a caption that names a file of the group's folder alone: not
// empty, no separator, colon or other character that Windows refuses in a
// file name (wildcards, quotes, "<>|", control characters), and not made of
// dots and blanks only. Other captions name no item file and are passed over.
bool isItemCaption(const char* caption);

// The names, relative to a Programs folder, that clear the group's folder
// there: "Ulvane\<caption>.lnk" and "Ulvane\<caption>.pif" for each item
// caption, in their order, as files; "Ulvane" as the one directory, which
// goes only when empty. The removal of listed names (listed_removal.h) takes
// them as it takes the data's names, link checks included.
class GroupItemFiles {
 public:
  GroupItemFiles() = default;
  GroupItemFiles(const GroupItemFiles&) = delete;
  GroupItemFiles& operator=(const GroupItemFiles&) = delete;
  ~GroupItemFiles();
  // False, with empty lists, when there is no memory for the names.
  bool build(const UninstallNameList& captions);

  UninstallNameList files = {nullptr, 0};
  UninstallNameList directories = {nullptr, 0};

 private:
  char* storage_ = nullptr;
};
