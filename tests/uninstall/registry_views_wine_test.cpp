// The real uninstaller, a 32-bit program, in a 64-bit prefix: the uninstall
// key in either view goes when its UninstallString names this uninstaller,
// and stays when it names another. (In the 32-bit prefix of
// every other case there is one view, and nothing of this applies.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

// The parent of the uninstall key, which must outlast the removal of the key below it.
const char parentPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The key with a nested subkey in `view`, and an UninstallString when given.
bool createKeyIn(REGSAM view, const char* uninstallString, DWORD type = REG_SZ) {
  // The nested subkeys matter: RegDeleteKeyEx refuses a key that has subkeys, so a removal that
  // does not go down the tree would leave the key in place.
  for (const char* subkey : {"", "\\A", "\\A\\A1"}) {
    HKEY key = nullptr;
    std::string path = std::string(uninstallKeyPath) + subkey;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return false;
    const char name[] = "Ulvane";
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    // Only the key itself, the empty subkey, gets the value. With a null string a value already
    // there stays, so a case without UninstallString has to start with the key absent from that
    // view.
    if (!*subkey && uninstallString)
      RegSetValueExA(key, "UninstallString", 0, type, reinterpret_cast<const BYTE*>(uninstallString),
                     static_cast<DWORD>(strlen(uninstallString) + 1));
    RegCloseKey(key);
  }
  return true;
}

// False means that the key could not be opened, for whatever reason.
bool keyExistsIn(REGSAM view, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class RegistryViews : public ::testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    // True only for a 32-bit process on a 64-bit system, where the registry has two views to tell
    // apart.
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    ASSERT_TRUE(wow64) << "this case runs in a 64-bit prefix";
    directory_ = freshDirectory("Ulvane install");
    ASSERT_TRUE(installUninstaller(directory_, "file\treadme.txt\n", &executable_));
    ASSERT_TRUE(writeFile(directory_ + "\\readme.txt", "read me"));
    // Built after installUninstaller, which fills in executable_.
    ours_ = "\"" + executable_ + "\"";
    // The two views are apart here: a key in one is not seen in the other.
    ASSERT_TRUE(createKeyIn(KEY_WOW64_32KEY, ours_.c_str()));
    ASSERT_FALSE(keyExistsIn(KEY_WOW64_64KEY, uninstallKeyPath));
    temporary_ = windowsTemporaryDirectory();
  }
  DWORD runSilently() {
    UninstallerRun run;
    // A value that no test expects, so an exit code that was never written cannot pass for
    // success. The checks below are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    DWORD exitCode = 99;
    EXPECT_TRUE(run.start(executable_, temporary_, "/S"));
    EXPECT_TRUE(run.waitForExit(60000, &exitCode)) << "the silent run did not end";
    return exitCode;
  }
  std::string directory_;
  std::string executable_;
  std::string ours_;  // an UninstallString naming this uninstaller
  std::string temporary_;
};

TEST_F(RegistryViews, TheKeyOfThisUninstallerGoesInBothViews) {
  struct Case {
    const char* name;
    std::string uninstallString;
    DWORD type;
  };
  // substr(2) cuts off the drive letter and colon: "C:\dir\x.exe" becomes "\dir\x.exe", before
  // which "%SystemDrive%" or "c:" is put. The path must therefore begin with a drive. The
  // environment string needs REG_EXPAND_SZ, the type that marks a value as holding variables to
  // expand.
  const Case cases[] = {
      {"quoted", "\"" + executable_ + "\"", REG_SZ},
      {"quoted, with an argument", "\"" + executable_ + "\" /S", REG_SZ},
      {"unquoted", executable_, REG_SZ},
      {"with an environment string", "\"%SystemDrive%" + executable_.substr(2) + "\"", REG_EXPAND_SZ},
      {"in other letter case", "\"" + std::string("c:") + executable_.substr(2) + "\"", REG_SZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both views are written anew for each case, since the run before has removed both keys.
    ASSERT_TRUE(createKeyIn(KEY_WOW64_32KEY, c.uninstallString.c_str(), c.type));
    ASSERT_TRUE(createKeyIn(KEY_WOW64_64KEY, c.uninstallString.c_str(), c.type));
    // The run deletes its own executable, so a copy is set aside first. It has to outlast the run,
    // and the file list written in SetUp does not name it.
    std::string copy = executable_ + ".copy";
    ASSERT_TRUE(copyFileTo(executable_, copy));
    EXPECT_EQ(0u, runSilently());
    EXPECT_FALSE(keyExistsIn(KEY_WOW64_32KEY, uninstallKeyPath));
    EXPECT_FALSE(keyExistsIn(KEY_WOW64_64KEY, uninstallKeyPath));
    EXPECT_TRUE(keyExistsIn(KEY_WOW64_64KEY, parentPath));
    // The next case's uninstaller, once the script has removed this one.
    ASSERT_TRUE(waitForSelfRemoval(executable_, temporary_, selfRemovalTimeout));
    ASSERT_TRUE(makeDirectories(directory_));
    // MoveFileA fails when the target exists, so this has to come after the wait for the
    // executable's removal.
    ASSERT_TRUE(MoveFileA(copy.c_str(), executable_.c_str()));
    ASSERT_TRUE(writeFile(directory_ + "\\readme.txt", "read me"));
  }
}

TEST_F(RegistryViews, AKeyOnlyInThe64BitViewGoesToo) {
  ASSERT_TRUE(createKeyIn(KEY_WOW64_64KEY, ours_.c_str()));
  // SetUp made this key in the 32-bit view. RegDeleteKeyExA takes only keys without subkeys, hence
  // the order A1, A, then the key itself; the first failure ends the chain.
  ASSERT_TRUE(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (std::string(uninstallKeyPath) + "\\A\\A1").c_str(),
                              KEY_WOW64_32KEY, 0) == ERROR_SUCCESS &&
              RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (std::string(uninstallKeyPath) + "\\A").c_str(), KEY_WOW64_32KEY,
                              0) == ERROR_SUCCESS &&
              RegDeleteKeyExA(HKEY_LOCAL_MACHINE, uninstallKeyPath, KEY_WOW64_32KEY, 0) == ERROR_SUCCESS);
  EXPECT_EQ(0u, runSilently());
  EXPECT_FALSE(keyExistsIn(KEY_WOW64_64KEY, uninstallKeyPath));
  EXPECT_FALSE(keyExistsIn(KEY_WOW64_32KEY, uninstallKeyPath));
}

// In either view, with this uninstaller's key in the other one.
TEST_F(RegistryViews, AKeyThatNamesAnotherProgramOrNoneStaysInEitherView) {
  struct Case {
    const char* name;
    const char* uninstallString;
  };
  // Two cases carry a null string for different reasons: the path beside this program is known
  // only at run time, and the last case wants no value at all. The code below tells them apart by
  // the name "no UninstallString", so renaming that case would give it the other one's value.
  const Case cases[] = {
      {"another installation's uninstaller", "\"C:\\Program Files\\Ulvane\\UlvaneUninstall.exe\""},
      {"a program beside this one", nullptr},
      {"no UninstallString", nullptr},
  };
  // Same directory, other file name: a comparison of the directory alone would take this key for
  // the uninstaller's own.
  std::string beside = "\"" + directory_ + "\\UlvaneUninstall2.exe\"";
  // Two views with three cases each give six runs of the uninstaller.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const REGSAM other = view == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(view == KEY_WOW64_32KEY ? "32-bit view, " : "64-bit view, ") + c.name);
      std::string value = c.uninstallString ? c.uninstallString : beside;
      bool withValue = std::string(c.name) != "no UninstallString";
      // The key that must go proves that the run did remove keys, so the one that stays was spared
      // and not just missed.
      ASSERT_TRUE(createKeyIn(other, ours_.c_str()));
      ASSERT_TRUE(createKeyIn(view, withValue ? value.c_str() : nullptr));
      std::string copy = executable_ + ".copy";
      ASSERT_TRUE(copyFileTo(executable_, copy));
      // Another's key is not this installation's: nothing stayed of it.
      EXPECT_EQ(0u, runSilently());
      EXPECT_FALSE(keyExistsIn(other, uninstallKeyPath));
      // The deepest subkey stands for the whole tree: it can exist only while A and the key above
      // it do, so a partly deleted tree fails here.
      EXPECT_TRUE(keyExistsIn(view, std::string(uninstallKeyPath) + "\\A\\A1"));
      ASSERT_TRUE(waitForSelfRemoval(executable_, temporary_, selfRemovalTimeout));
      ASSERT_TRUE(makeDirectories(directory_));
      ASSERT_TRUE(MoveFileA(copy.c_str(), executable_.c_str()));
      ASSERT_TRUE(writeFile(directory_ + "\\readme.txt", "read me"));
      // The spared key is cleared by hand, deepest first. Otherwise the last case would find the
      // UninstallString of the case before it, because createKeyIn leaves an old value alone when
      // given null.
      ASSERT_TRUE(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (std::string(uninstallKeyPath) + "\\A\\A1").c_str(), view,
                                  0) == ERROR_SUCCESS);
      ASSERT_TRUE(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (std::string(uninstallKeyPath) + "\\A").c_str(), view, 0) ==
                  ERROR_SUCCESS);
      ASSERT_TRUE(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, uninstallKeyPath, view, 0) == ERROR_SUCCESS);
    }
  }
}

}  // namespace
