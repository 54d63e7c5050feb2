// UlvaneUninstall under Wine with links planted below its installation
// directory, as a user who may write there could plant junctions or directory
// symbolic links before an administrator uninstalls. Wine shows a Unix
// symbolic link to a directory as a directory with FILE_ATTRIBUTE_REPARSE_POINT
// and follows it in DeleteFileA and RemoveDirectoryA, so such a link stands
// for a junction here; the fixture makes one with the system's ln.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "test_support.h"
#include "windows_removal.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

const std::string removedExceptFor = "Ulvane has been removed from the system, except for:\n";
const std::string byHand = "They could not be removed (in use, access denied, or left alone); remove them by hand.";

std::string namesLeftAlone(int n) {
  return std::to_string(n) + (n == 1 ? " listed name" : " listed names") +
         " left alone in the installation directory (a link on the way or in its place, attributes that cannot be "
         "read, or a path too long)\n";
}

// Runs the uninstaller, answers Yes, calls `atTheBox` while the success box
// is up, answers it, expects it to say `finishedText` and exit code 0.
template <typename AtTheBox>
void uninstallWithYes(const std::string& executable, const std::string& temporary, const std::string& finishedText,
                      AtTheBox atTheBox) {
  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary));
  ASSERT_TRUE(answerMessageBox("Confirm Uninstallation", "&Yes", boxTimeout));
  HWND finished = nullptr;
  ASSERT_TRUE(waitForWindow("Finished", boxTimeout, &finished)) << "no success box";
  atTheBox();
  std::string text;
  ASSERT_TRUE(answerMessageBox("Finished", "OK", boxTimeout, &text));
  EXPECT_EQ(finishedText, text);
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);
}

TEST(RemovalThroughLinks, ALinkedSubdirectoryLeavesItsTargetUntouchedAndAllElseGoes) {
  // The shipped installation, whose "libs" (20 listed files, a listed
  // directory) has been moved outside and replaced by a link to it.
  UninstallDescription shipped;
  ASSERT_TRUE(parseUninstallDescription(flowFixture("shipped_install.txt"), shipped, nullptr));
  std::string directory = freshDirectory("Ulvane install");
  std::string outside = freshDirectory("Ulvane link target");
  // Where the script goes: once it is empty again, the script has ended.
  std::string temporary = windowsTemporaryDirectory();
  ASSERT_TRUE(createListedTree(directory, shipped));
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, flowFixture("shipped_install.txt"), &executable));
  ASSERT_TRUE(createProgramGroup("Ulvane"));
  ASSERT_TRUE(createUninstallKey(executable));
  const std::string link = directory + "\\libs", target = outside + "\\libs";
  ASSERT_TRUE(MoveFileA(link.c_str(), target.c_str()));
  ASSERT_TRUE(writeFile(target + "\\not listed.txt", "someone else's"));
  ASSERT_TRUE(makeDirectories(target + "\\empty"));
  ASSERT_TRUE(plantDirectoryLink(link, target));
  const std::vector<std::string> targetBefore = treeBelow(outside, true);
  ASSERT_EQ(20u + 2u + 1u, targetBefore.size());

  // Every listed path but those in libs, which now lead through the link.
  std::vector<std::string> others;
  size_t throughLink = 0;
  for (const UninstallFileRecord& file : shipped.files) {
    std::string path = joinPath(directory, file.name);
    if (file.name.compare(0, 5, "libs\\") == 0) {
      ++throughLink;
      ASSERT_TRUE(pathExists(path)) << "not reached through the link: " << path;
      continue;
    }
    others.push_back(path);
    size_t cut = file.name.find_last_of('\\');
    if (cut != std::string::npos) others.push_back(joinPath(directory, file.name.substr(0, cut)));
  }
  for (const std::string& name : shipped.directories)
    if (name != "libs") others.push_back(joinPath(directory, name));
  ASSERT_EQ(20u, throughLink);
  for (const std::string& path : others) ASSERT_TRUE(pathExists(path)) << path;

  // The names behind the link, and the link itself, are left alone and said so.
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary, removedExceptFor + namesLeftAlone(21) + byHand, [&] {
    for (const std::string& path : others) EXPECT_FALSE(pathExists(path)) << path;
    EXPECT_FALSE(isDirectory(programGroupFolder("Ulvane")));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
    EXPECT_EQ(targetBefore, treeBelow(outside, true));
    EXPECT_EQ(linkAttributes, GetFileAttributesA(link.c_str()));
  }));
  // The script removes the executable and itself; the installation directory
  // keeps the link, so it stays, with nothing else in it.
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary, selfRemovalTimeout));
  EXPECT_EQ((std::vector<std::string>{"\\libs (link)"}), treeBelow(directory, true));
  EXPECT_EQ(targetBefore, treeBelow(outside, true));
}

TEST(RemovalThroughLinks, ListedDirectoriesThatAreLinksLeaveTheirTargetsAlone) {
  // "cache" leads to a directory with a file and an empty directory, "spare"
  // to an empty directory; both, and a directory inside one, are listed, and
  // so is a file reached through one with a forward slash. Without the check
  // Wine would remove cache\old and spare's target, and delete the file.
  std::string directory = freshDirectory("Ulvane install");
  std::string outside = freshDirectory("Ulvane link targets");
  // Where the script goes: once it is empty again, the script has ended.
  std::string temporary = windowsTemporaryDirectory();
  const std::string description =
      "file\treadme.txt\nfile\tcache/notes.txt\nfile\tlogs\\today.log\n"
      "dir\tcache\\old\ndir\tcache\ndir\tspare\ndir\tlogs\n";
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, description, &executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(makeDirectories(directory + "\\logs"));
  ASSERT_TRUE(writeFile(directory + "\\logs\\today.log", "x"));
  ASSERT_TRUE(makeDirectories(outside + "\\cached\\old"));
  ASSERT_TRUE(writeFile(outside + "\\cached\\notes.txt", "someone else's"));
  ASSERT_TRUE(makeDirectories(outside + "\\empty"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\cache", outside + "\\cached"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\spare", outside + "\\empty"));
  const std::vector<std::string> targetsBefore = treeBelow(outside, true);
  ASSERT_EQ((std::vector<std::string>{"\\cached\\", "\\cached\\notes.txt = someone else's", "\\cached\\old\\",
                                      "\\empty\\"}),
            targetsBefore);

  // cache/notes.txt and cache\old behind a link, cache and spare links.
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary, removedExceptFor + namesLeftAlone(4) + byHand, [&] {
    EXPECT_EQ(targetsBefore, treeBelow(outside, true));
    std::vector<std::string> left = treeBelow(directory, true);
    // The executable's content is not of interest.
    for (std::string& entry : left)
      if (entry.compare(0, 21, "\\UlvaneUninstall.exe ") == 0) entry = "\\UlvaneUninstall.exe";
    EXPECT_EQ((std::vector<std::string>{"\\UlvaneUninstall.exe", "\\cache (link)", "\\spare (link)"}), left);
  }));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary, selfRemovalTimeout));
  EXPECT_EQ(targetsBefore, treeBelow(outside, true));
}

TEST(RemovalThroughLinks, ASilentRunOverANameBehindALinkExitsWithTwo) {
  // A deployment tool learns that something stayed: the listed file reached
  // through the link, and the listed link itself.
  std::string directory = freshDirectory("Ulvane install");
  std::string outside = freshDirectory("Ulvane link target");
  std::string temporary = freshDirectory("Ulvane temp");
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, "file\treadme.txt\nfile\tcache\\notes.txt\ndir\tcache\n", &executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(writeFile(outside + "\\notes.txt", "someone else's"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\cache", outside));
  const std::vector<std::string> targetBefore = treeBelow(outside, true);

  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary, "/S"));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(60000, &exitCode));
  EXPECT_EQ(2u, exitCode);
  EXPECT_FALSE(pathExists(directory + "\\readme.txt"));
  EXPECT_EQ(linkAttributes, GetFileAttributesA((directory + "\\cache").c_str()));
  EXPECT_EQ(targetBefore, treeBelow(outside, true));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary, selfRemovalTimeout));
}

TEST(RemovalThroughLinks, AGroupFolderThatIsALinkIsLeftAloneWithoutAShell) {
  // No Program Manager, so the uninstaller clears the group's folders itself:
  // the user's is a link to a directory elsewhere that holds an item's file,
  // the common one a plain folder.
  ASSERT_TRUE(stopDdeKeeper(10000));
  std::string directory = freshDirectory("Ulvane install");
  std::string outside = freshDirectory("Ulvane link target");
  // Where the script goes: once it is empty again, the script has ended.
  std::string temporary = windowsTemporaryDirectory();
  const std::string description = "file\treadme.txt\ngroup\tStart Server\tbin\\start.cmd\n";
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, description, &executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(writeFile(outside + "\\Start Server.lnk", "someone else's"));
  const std::string linked = programsFolder(CSIDL_PROGRAMS) + "\\Ulvane";
  const std::string plain = programsFolder(CSIDL_COMMON_PROGRAMS) + "\\Ulvane";
  ASSERT_TRUE(makeDirectories(programsFolder(CSIDL_PROGRAMS)));
  ASSERT_TRUE(plantDirectoryLink(linked, outside));
  ASSERT_TRUE(makeDirectories(plain));
  ASSERT_TRUE(writeFile(plain + "\\Start Server.lnk", "link"));
  const std::vector<std::string> targetBefore = treeBelow(outside, true);

  // The user's folder is a link: the group's item there is left alone.
  const std::string groupStays = removedExceptFor + "items of the program group \"Ulvane\"\n" + byHand;
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary, groupStays, [&] {
    EXPECT_EQ(targetBefore, treeBelow(outside, true));
    EXPECT_EQ(linkAttributes, GetFileAttributesA(linked.c_str()));
    EXPECT_FALSE(pathExists(plain));
  }));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}

void collectEntry(const char* name, bool link, void* sink) {
  static_cast<std::vector<std::string>*>(sink)->push_back(std::string(name) + (link ? " (link)" : ""));
}

TEST(WindowsRemovalOperations, WhatEachResultMeansForTheRemoval) {
  std::string directory = freshDirectory("Ulvane operations");
  std::string outside = freshDirectory("Ulvane link target");
  ASSERT_TRUE(writeFile(directory + "\\plain.txt", "x"));
  ASSERT_TRUE(writeFile(directory + "\\held.txt", "x"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\link", outside));
  auto mustLeaveAlone = [](const std::string& path) { return windowsRemoval.mustLeaveAlone(path.c_str(), nullptr); };

  // Links, and names whose attributes cannot be read, are left alone; a name
  // that is not there, or whose directory is not, is no link.
  EXPECT_TRUE(mustLeaveAlone(directory + "\\link"));
  EXPECT_FALSE(mustLeaveAlone(directory + "\\plain.txt"));
  EXPECT_FALSE(mustLeaveAlone(directory + "\\missing.txt"));
  EXPECT_FALSE(mustLeaveAlone(directory + "\\missing\\x.txt"));
  const std::string unreadable = directory + "\\bad\"name";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(unreadable.c_str()));
  DWORD error = GetLastError();
  ASSERT_TRUE(error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) << error;
  EXPECT_TRUE(mustLeaveAlone(unreadable)) << "attributes unreadable with error " << error;

  // One listing gives every entry, links as links.
  std::vector<std::string> entries;
  ASSERT_TRUE(windowsRemoval.listDirectory(directory.c_str(), collectEntry, &entries, nullptr));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"held.txt", "link (link)", "plain.txt"}), entries);
  EXPECT_FALSE(windowsRemoval.listDirectory((directory + "\\missing").c_str(), collectEntry, &entries, nullptr));

  // A deletion tells whether the name stayed, and why: a file held open
  // without delete sharing does, a missing one never was.
  HANDLE held = CreateFileA((directory + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  unsigned long why = 0;
  EXPECT_FALSE(windowsRemoval.deleteFile((directory + "\\held.txt").c_str(), &why, nullptr));
  EXPECT_NE(0u, why);
  // Held so, it can neither be renamed aside nor deleted, but scheduled for
  // the next restart under its own name.
  EXPECT_FALSE(windowsRemoval.renameAside((directory + "\\held.txt").c_str(), (directory + "\\aside.tmp").c_str(),
                                          &why, nullptr));
  EXPECT_EQ(static_cast<unsigned long>(ERROR_SHARING_VIOLATION), why);
  CloseHandle(held);
  EXPECT_TRUE(windowsRemoval.deleteFile((directory + "\\plain.txt").c_str(), &why, nullptr));
  EXPECT_EQ(0u, why);
  EXPECT_FALSE(pathExists(directory + "\\plain.txt"));
  EXPECT_TRUE(windowsRemoval.deleteFile((directory + "\\missing.txt").c_str(), &why, nullptr));
  EXPECT_EQ(static_cast<unsigned long>(ERROR_FILE_NOT_FOUND), why);
  EXPECT_TRUE(pathExists(directory + "\\held.txt"));

  // A rename aside never replaces a name that is taken.
  ASSERT_TRUE(writeFile(directory + "\\taken.tmp", "someone's"));
  EXPECT_FALSE(windowsRemoval.renameAside((directory + "\\held.txt").c_str(), (directory + "\\taken.tmp").c_str(),
                                          &why, nullptr));
  EXPECT_EQ(removalErrorAlreadyExists, why);
  std::string bytes;
  EXPECT_TRUE(readFile(directory + "\\taken.tmp", &bytes));
  EXPECT_EQ("someone's", bytes);
  EXPECT_TRUE(windowsRemoval.renameAside((directory + "\\held.txt").c_str(), (directory + "\\aside.tmp").c_str(),
                                         &why, nullptr));
  EXPECT_TRUE(pathExists(directory + "\\aside.tmp"));

  // A directory that still holds something stays and says so; an empty one
  // goes; a missing one never was.
  ASSERT_TRUE(makeDirectories(directory + "\\full\\inner"));
  EXPECT_FALSE(windowsRemoval.removeDirectory((directory + "\\full").c_str(), &why, nullptr));
  EXPECT_EQ(removalErrorDirectoryNotEmpty, why);
  EXPECT_TRUE(windowsRemoval.removeDirectory((directory + "\\full\\inner").c_str(), &why, nullptr));
  EXPECT_EQ(0u, why);
  EXPECT_TRUE(windowsRemoval.removeDirectory((directory + "\\gone").c_str(), &why, nullptr));
  EXPECT_NE(0u, why);

  // What a name left alone is: there, absent, or not to be told.
  EXPECT_EQ(NameState::present, windowsRemoval.nameState((directory + "\\link").c_str(), nullptr));
  EXPECT_EQ(NameState::absent, windowsRemoval.nameState((directory + "\\missing.txt").c_str(), nullptr));
  EXPECT_EQ(NameState::unreadable, windowsRemoval.nameState(unreadable.c_str(), nullptr));
}

// A directory held for its names cannot be renamed, so no link can take its
// place, until it is released; a link is not held, nor an unreadable name; a
// missing directory holds nothing and is no link.
TEST(WindowsRemovalOperations, AHeldDirectoryCannotBeSwappedForALink) {
  std::string directory = freshDirectory("Ulvane held");
  std::string outside = freshDirectory("Ulvane held target");
  ASSERT_TRUE(makeDirectories(directory + "\\lib"));
  ASSERT_TRUE(writeFile(directory + "\\lib\\a.jar", "x"));
  ASSERT_TRUE(plantDirectoryLink(directory + "\\link", outside));
  const std::string lib = directory + "\\lib", moved = directory + "\\moved";

  void* held = nullptr;
  ASSERT_TRUE(windowsRemoval.holdDirectory(lib.c_str(), &held, nullptr));
  ASSERT_NE(nullptr, held);
  EXPECT_FALSE(MoveFileA(lib.c_str(), moved.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  // Its names can still be removed meanwhile.
  EXPECT_TRUE(DeleteFileA((lib + "\\a.jar").c_str()));
  windowsRemoval.releaseDirectory(held, nullptr);
  EXPECT_TRUE(MoveFileA(lib.c_str(), moved.c_str()));

  held = reinterpret_cast<void*>(1);
  EXPECT_FALSE(windowsRemoval.holdDirectory((directory + "\\link").c_str(), &held, nullptr));
  EXPECT_EQ(nullptr, held);
  EXPECT_FALSE(windowsRemoval.holdDirectory((directory + "\\bad\"name").c_str(), &held, nullptr));
  EXPECT_TRUE(windowsRemoval.holdDirectory((directory + "\\missing").c_str(), &held, nullptr));
  EXPECT_EQ(nullptr, held);
}

}  // namespace
