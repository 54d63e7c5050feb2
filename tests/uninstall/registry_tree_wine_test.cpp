// openRegistryPath and deleteRegistryTree against the real registry of a fresh
// Wine prefix, and the uninstall key's removal in a prefix of one view.
//
// Whether every key opened on the way is closed again is seen through the
// process's handle table: Wine gives a new handle the lowest free slot, so a
// key left open makes the next handle differ from the one before. The table
// offers no count (GetProcessHandleCount gives 0 under Wine). Each test first
// checks that this probe does see a handle left open.
#include <gtest/gtest.h>

#include <string>

#include "registry_tree.h"
#include "test_support.h"
#include "uninstall_entry.h"
#include "windows_process.h"

namespace {

const char kUninstallPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool createKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const char value[] = "value";
  RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  return true;
}

bool keyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The handle value the next open would get.
uintptr_t nextHandle() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return reinterpret_cast<uintptr_t>(key);
}

// Every test's premise: the probe is stable, and it sees one key left open.
void expectLeakProbeWorks() {
  uintptr_t free = nextHandle();
  ASSERT_NE(0u, free);
  ASSERT_EQ(free, nextHandle());
  HKEY held = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &held));
  EXPECT_NE(free, nextHandle());
  RegCloseKey(held);
  ASSERT_EQ(free, nextHandle());
}

std::string name(char first, size_t length) { return first + std::string(length - 1, 'x'); }

class RegistryTree : public ::testing::Test {
 protected:
  void SetUp() override { expectLeakProbeWorks(); }
};

}  // namespace

TEST_F(RegistryTree, OpensTheUninstallPathClosingEveryKeyButTheLast) {
  ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, std::string(kUninstallPath) + "\\Marker"));
  uintptr_t free = nextHandle();
  HKEY key = openRegistryPath(HKEY_LOCAL_MACHINE, kUninstallPath);
  ASSERT_TRUE(key != nullptr);
  EXPECT_TRUE(keyExists(key, "Marker"));  // it is the Uninstall key
  const char value[] = "1";
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Probe", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "Probe"));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  EXPECT_EQ(free, nextHandle());
}

TEST_F(RegistryTree, OpenRegistryPathCases) {
  ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\MarkerOfMicrosoft"));
  ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, "Software\\MarkerOfSoftware"));
  ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, kUninstallPath));
  std::string longest = "Software" + std::string(511 - 8, '\\');
  struct Case {
    const char* what;
    std::string path;
    const char* marker;  // a subkey the returned key has; null: no key expected
  } cases[] = {
      {"leading, doubled and trailing backslashes", "\\Software\\\\Microsoft\\", "MarkerOfMicrosoft"},
      {"one component", "Software", "MarkerOfSoftware"},
      {"511 characters", longest, "MarkerOfSoftware"},
      {"512 characters", longest + "\\", nullptr},
      {"missing second component", "Software\\NoSuchKey\\Windows", nullptr},
      {"missing first component", "NoSuchKey\\Microsoft", nullptr},
      {"missing last component", std::string(kUninstallPath) + "\\NoSuchKey", nullptr},
      {"empty path", "", nullptr},
      {"only backslashes", "\\\\\\", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uintptr_t free = nextHandle();
    HKEY key = openRegistryPath(HKEY_LOCAL_MACHINE, c.path.c_str());
    if (c.marker) {
      ASSERT_TRUE(key != nullptr);
      EXPECT_TRUE(keyExists(key, c.marker));
      RegCloseKey(key);
    } else {
      EXPECT_TRUE(key == nullptr);
      if (key) RegCloseKey(key);
    }
    EXPECT_EQ(free, nextHandle()) << "a key is still open";
  }
}

TEST_F(RegistryTree, OpenRegistryPathLeavesAnOpenedRootOpen) {
  HKEY root = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &root));
  for (const char* path : {"Microsoft\\Windows", "Microsoft\\NoSuchKey", "NoSuchKey"}) {
    HKEY key = openRegistryPath(root, path);
    if (key) RegCloseKey(key);
    EXPECT_TRUE(keyExists(root, "Microsoft")) << path << ": the root was closed";
  }
  RegCloseKey(root);
}

TEST_F(RegistryTree, DeletesTheWholeTreeAndNothingElse) {
  const std::string parentPath = kUninstallPath;
  for (const char* key : {"\\Ulvane\\A\\A1", "\\Ulvane\\B", "\\Other", "\\Ulvanes"})
    ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, parentPath + key));
  HKEY parent = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, parentPath.c_str(), 0, KEY_ALL_ACCESS, &parent));
  uintptr_t free = nextHandle();
  EXPECT_TRUE(deleteRegistryTree(parent, "Ulvane"));
  EXPECT_EQ(free, nextHandle()) << "a key is still open";
  EXPECT_FALSE(keyExists(parent, "Ulvane"));
  EXPECT_TRUE(keyExists(parent, "Other"));
  EXPECT_TRUE(keyExists(parent, "Ulvanes"));
  RegCloseKey(parent);
}

TEST_F(RegistryTree, DeleteRegistryTreeCases) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // created below T, in this order
    bool result;
    std::vector<std::string> gone, kept;  // below the parent afterwards
  } cases[] = {
      {"no subkeys", {}, true, {"T"}, {}},
      {"63-character subkey", {name('M', 63)}, true, {"T"}, {}},
      {"64-character subkey ends the enumeration",
       {"A", name('M', 64), "Z"},
       false,
       {"T\\A"},
       {"T", "T\\" + name('M', 64), "T\\Z"}},
      {"subkey that cannot be deleted",
       {"A\\" + name('M', 64), "B\\B1"},
       false,
       {"T\\B"},
       {"T", "T\\A", "T\\A\\" + name('M', 64)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string parentPath = std::string("Software\\Ulvane Test ") + c.what;
    ASSERT_TRUE(createKey(HKEY_CURRENT_USER, parentPath + "\\T"));
    ASSERT_TRUE(createKey(HKEY_CURRENT_USER, parentPath + "\\Sibling"));
    for (const std::string& k : c.keys) ASSERT_TRUE(createKey(HKEY_CURRENT_USER, parentPath + "\\T\\" + k));
    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, parentPath.c_str(), 0, KEY_ALL_ACCESS, &parent));
    uintptr_t free = nextHandle();
    EXPECT_EQ(c.result, deleteRegistryTree(parent, "T"));
    EXPECT_EQ(free, nextHandle()) << "a key is still open";
    for (const std::string& k : c.gone) EXPECT_FALSE(keyExists(parent, k)) << k;
    for (const std::string& k : c.kept) EXPECT_TRUE(keyExists(parent, k)) << k;
    EXPECT_TRUE(keyExists(parent, "Sibling"));
    RegCloseKey(parent);
  }
}

TEST_F(RegistryTree, MissingSubkeyNullParentAndEmptyName) {
  ASSERT_TRUE(createKey(HKEY_CURRENT_USER, "Software\\Ulvane Test\\Kept"));
  HKEY parent = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ulvane Test", 0, KEY_ALL_ACCESS, &parent));
  uintptr_t free = nextHandle();
  EXPECT_TRUE(deleteRegistryTree(parent, "NoSuchKey"));
  EXPECT_TRUE(deleteRegistryTree(nullptr, "Kept"));
  // An empty name would open the parent itself and empty it: refused.
  EXPECT_FALSE(deleteRegistryTree(parent, ""));
  EXPECT_EQ(free, nextHandle()) << "a key is still open";
  EXPECT_TRUE(keyExists(parent, "Kept"));
  RegCloseKey(parent);
}

namespace {

// A 32-bit prefix, as a 32-bit Windows and Windows 2000 have, holds one view:
// the uninstall key there is the uninstaller's own one, and the 64-bit
// view's removal touches nothing, even a key that names the uninstaller.
// The own view's key goes only when it names this uninstaller.
TEST(UninstallEntry, OnA32BitSystemOnlyTheOwnViewIsTouched) {
  EXPECT_FALSE(runsOn64BitWindows());
  const std::string key = std::string(kUninstallPath) + "\\Ulvane";
  const char uninstaller[] = "C:\\Ulvane\\UlvaneUninstall.exe";
  ASSERT_TRUE(createKey(HKEY_LOCAL_MACHINE, key + "\\A"));
  HKEY opened = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &opened));
  RegSetValueExA(opened, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(uninstaller),
                 sizeof uninstaller);
  RegCloseKey(opened);

  EXPECT_TRUE(removeUninstallEntryIn64BitView(uninstaller));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, key + "\\A"));
  // Another installation's key is not this one's: it stays, and nothing of
  // this uninstaller is left.
  EXPECT_TRUE(removeUninstallEntry("C:\\Other\\UlvaneUninstall.exe"));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, key + "\\A"));
  EXPECT_TRUE(removeUninstallEntry(uninstaller));
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, key));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kUninstallPath));
}

}  // namespace
