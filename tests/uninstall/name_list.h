// A list of names in the uninstall data's in-memory form (each name ended by
// a zero byte, one after another), made from strings for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstall_data.h"

struct Names {
  std::string block;
  uint32_t count = 0;
  explicit Names(const std::vector<std::string>& names) {
    for (const std::string& n : names) block += n + '\0';
    count = static_cast<uint32_t>(names.size());
  }
  UninstallNameList list() const { return {count ? block.data() : nullptr, count}; }
};
