// Splitting registry key paths into the names opened one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_path.h"

using Names = std::vector<std::string>;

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
    Names got{"stale"};
    EXPECT_TRUE(splitRegistryPath(c.path.c_str(), got)) << c.path;
    EXPECT_EQ(c.components, got) << c.path;
  }
}

TEST(RegistryPath, CopiesAtMost511CharactersAndLeavesTheCallersPath) {
  std::string path = "Software\\" + std::string(502, 'k');
  ASSERT_EQ(511u, path.size());
  const std::string before = path;
  Names got;
  ASSERT_TRUE(splitRegistryPath(path.c_str(), got));
  EXPECT_EQ((Names{"Software", std::string(502, 'k')}), got);
  EXPECT_EQ(before, path);

  path += "k";
  got = {"stale"};
  EXPECT_FALSE(splitRegistryPath(path.c_str(), got));
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(splitRegistryPath(nullptr, got));
}
