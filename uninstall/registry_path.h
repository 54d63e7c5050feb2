// Splits a registry key path into its components: the maximal runs of
// characters other than a backslash, so leading, doubled and trailing
// backslashes give no empty component. The path is copied into a private
// 512-byte buffer first; a longer path is refused (false).
#pragma once

#include <string>
#include <vector>

bool splitRegistryPath(const char* path, std::vector<std::string>& components);
