// The uninstaller's name lists as the tests compare them.
#pragma once

#include <string>
#include <vector>

#include "uninstall_data.h"

inline std::vector<std::string> namesOf(const UninstallNameList& list) {
  std::vector<std::string> names;
  const char* name = list.first;
  // The step also runs after the last name, so nextUninstallName must accept that one; with count
  // 0 nothing is dereferenced.
  for (uint32_t i = 0; i < list.count; ++i, name = nextUninstallName(name)) names.push_back(name);
  return names;
}

// A count of 0 with a non-null `first` still makes this false.
inline bool isEmpty(const UninstallData& data) {
  return data.fileNames.count == 0 && !data.fileNames.first && data.groupItemCaptions.count == 0 &&
         !data.groupItemCaptions.first && data.directoryNames.count == 0 && !data.directoryNames.first;
}
