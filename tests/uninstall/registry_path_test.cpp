// Splitting registry key paths into the names opened one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_path.h"

using Names = std::vector<std::string>;

namespace {

// Gathers the components in order, so that one comparison checks their number, order and text
// together.
Names namesOf(const RegistryPathComponents& components) {
  Names names;
  for (size_t i = 0; i < components.count; ++i) names.push_back(components.component(i));
  return names;
}

}  // namespace

TEST(RegistryPath, ComponentsAreTheRunsBetweenBackslashes) {
  struct Case {
    std::string path;
    Names components;
  } cases[] = {
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Uninstall"}},
      {"\\Software\\\\Microsoft\\", {"Software", "Microsoft"}},
      {"Ulvane", {"Ulvane"}},
      {"a b\\c.d", {"a b", "c.d"}},
      {"", {}},
      {"\\\\\\", {}},
  };
  for (const Case& c : cases) {
    RegistryPathComponents got;
    // A path without a single name still splits successfully: "" and a run of backslashes both
    // give true and a count of 0.
    EXPECT_TRUE(splitRegistryPath(c.path.c_str(), got)) << c.path;
    EXPECT_EQ(c.components, namesOf(got)) << c.path;
  }
}

TEST(RegistryPath, CopiesAtMost511CharactersAndLeavesTheCallersPath) {
  // "Software\\" has 9 characters, so 9 + 502 gives 511, the longest path accepted.
  std::string path = "Software\\" + std::string(502, 'k');
  ASSERT_EQ(511u, path.size());
  const std::string before = path;
  RegistryPathComponents got;
  ASSERT_TRUE(splitRegistryPath(path.c_str(), got));
  EXPECT_EQ((Names{"Software", std::string(502, 'k')}), namesOf(got));
  EXPECT_EQ(before, path);

  // The 512th character makes the split fail. `got` still holds the 2 names of the success above,
  // so the count of 0 shows that a failure clears earlier results.
  path += "k";
  EXPECT_FALSE(splitRegistryPath(path.c_str(), got));
  EXPECT_EQ(0u, got.count);
  EXPECT_FALSE(splitRegistryPath(nullptr, got));
  EXPECT_EQ(0u, got.count);
}

TEST(RegistryPath, The256ComponentsOf511CharactersAllFit) {
  std::string path;
  // 256 one-letter names and the 255 backslashes between them make 511 characters; no path of that
  // length can hold more names.
  for (int i = 0; i < 256; ++i) path += i ? "\\k" : "k";
  ASSERT_EQ(511u, path.size());
  RegistryPathComponents got;
  ASSERT_TRUE(splitRegistryPath(path.c_str(), got));
  EXPECT_EQ(Names(256, "k"), namesOf(got));
}
