// UlvaneUninstall end to end under Wine: the real executable with data
// appended by the writer tool, its boxes answered as a user would.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "little_endian.h"
#include "per_file_removal.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

const char confirmText[] = "Un-install Ulvane?";
const char failureText[] =
    "Could not extract un-installation data.\n"
    "The executable may have been corrupted.\n"
    "Please delete files and remove program group items manually.";
const char successText[] = "Ulvane has been removed from the system.";
const std::string byHandText = "They could not be removed (in use, access denied, or left alone); remove them by hand.";

// What a user sees of a message box, and what owns it.
struct BoxView {
  std::string text;
  std::vector<std::string> buttons;  // visible ones, in window order
  std::string ownerClass;
  std::string ownerTitle;
  LONG ownerStyle = 0;
  DWORD ownerClassStyle = 0;
  RECT ownerRect = {};
};

BoxView viewOf(HWND box) {
  BoxView view;
  // Its text comes a moment after its buttons, as the dialog initialises.
  waitUntil(Deadline(2000), [&] { return !(view.text = messageBoxText(box)).empty(); });
  HWND button = nullptr;
  while ((button = FindWindowExA(box, button, "Button", nullptr))) {
    if (!IsWindowVisible(button)) continue;
    char label[64] = {};
    GetWindowTextA(button, label, sizeof label);
    view.buttons.push_back(label);
  }
  HWND owner = GetWindow(box, GW_OWNER);
  if (owner) {
    char name[128] = {};
    GetClassNameA(owner, name, sizeof name);
    view.ownerClass = name;
    GetWindowTextA(owner, name, sizeof name);
    view.ownerTitle = name;
    view.ownerStyle = GetWindowLongA(owner, GWL_STYLE);
    view.ownerClassStyle = GetClassLongA(owner, GCL_STYLE);
    GetWindowRect(owner, &view.ownerRect);
  }
  return view;
}

// Waits for the box with this caption, checks its text, buttons and owner, and
// presses `button`.
void answerBox(const char* caption, const char* text, const std::vector<std::string>& buttons, const char* button) {
  HWND box = nullptr;
  ASSERT_TRUE(waitForWindow(caption, boxTimeout, &box)) << "no box \"" << caption << "\"";
  // The box's buttons exist before it is shown; look once it is on screen.
  waitUntil(Deadline(boxTimeout), [&] { return IsWindowVisible(box) != FALSE; });
  BoxView view = viewOf(box);
  EXPECT_EQ(text, view.text) << caption;
  EXPECT_EQ(buttons, view.buttons) << caption;
  // Owned by the hidden window of the uninstaller.
  EXPECT_EQ("BrevantiumUlvaneUnInstallerWindow", view.ownerClass) << caption;
  EXPECT_EQ("Ulvane Installer", view.ownerTitle) << caption;
  EXPECT_EQ(static_cast<DWORD>(CS_OWNDC | CS_HREDRAW | CS_VREDRAW), view.ownerClassStyle) << caption;
  EXPECT_EQ(static_cast<LONG>(WS_OVERLAPPEDWINDOW), view.ownerStyle & WS_OVERLAPPEDWINDOW) << caption;
  EXPECT_EQ(0, view.ownerStyle & WS_VISIBLE) << caption;
  EXPECT_EQ(0, view.ownerRect.left) << caption;
  EXPECT_EQ(0, view.ownerRect.top) << caption;
  ASSERT_TRUE(pressButton(box, button)) << caption;
}

const std::vector<std::string> yesNo = {"&Yes", "&No"};
const std::vector<std::string> okOnly = {"OK"};

// Everything that a description makes exist below the install directory:
// files, ".bat" twins, the directories that hold files, listed directories.
std::vector<std::string> listedPaths(const std::string& directory, const UninstallDescription& description) {
  std::vector<std::string> paths;
  for (const UninstallFileRecord& file : description.files) {
    std::string path = joinPath(directory, file.name);
    paths.push_back(path);
    if (path.size() >= 4 && _stricmp(path.c_str() + path.size() - 4, ".cmd") == 0)
      paths.push_back(path.substr(0, path.size() - 4) + ".bat");
    size_t cut = file.name.find_last_of('\\');
    if (cut != std::string::npos && cut > 0) paths.push_back(joinPath(directory, file.name.substr(0, cut)));
  }
  for (const std::string& name : description.directories) paths.push_back(joinPath(directory, name));
  return paths;
}

size_t countExisting(const std::vector<std::string>& paths) {
  size_t count = 0;
  for (const std::string& path : paths) count += pathExists(path) ? 1 : 0;
  return count;
}

// The "Finished" box's text when `files` listed files stayed in `directory`.

// What goes at restart, as the box names it: `paths` one a line, after what
// stays for good (`stays`, the box's text before its list) or alone.
std::string restartText(const std::vector<std::string>& paths, const std::string& stays = "") {
  std::string text = stays.empty() ? "Ulvane has been removed from the system, but for files in use.\n" : stays + "\n\n";
  text += "These go when Windows restarts:\n";
  for (const std::string& path : paths) text += path + "\n";
  return text + "Restart Windows to finish the removal.";
}

// Runs the uninstaller and answers Yes; while the "Finished" box is up, calls
// `atTheBox` (everything is removed by then and the script waits), then
// checks the box's text, answers it and waits for the program to end with
// exit code 0.
void uninstallWithYes(const std::string& executable, const std::string& temporary,
                      const std::function<void()>& atTheBox, const std::string& finishedText = successText) {
  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary));
  ASSERT_NO_FATAL_FAILURE(answerBox("Confirm Uninstallation", confirmText, yesNo, "&Yes"));
  HWND finished = nullptr;
  ASSERT_TRUE(waitForWindow("Finished", boxTimeout, &finished));
  atTheBox();
  ASSERT_NO_FATAL_FAILURE(answerBox("Finished", finishedText.c_str(), okOnly, "OK"));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);
}

class UninstallerFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parseUninstallDescription(flowFixture("shipped_install.txt"), shipped_, nullptr));
    ASSERT_EQ(87u, shipped_.files.size());
    // Where the script goes; TMP names it too, so that nothing else is
    // written there unseen.
    temporary_ = windowsTemporaryDirectory();
    ASSERT_TRUE(isDirectory(temporary_));
    ASSERT_EQ(0u, entryCount(temporary_));
  }

  // The shipped installation in a fresh directory, with its group and key.
  void installShipped(std::string* directory, std::string* executable) {
    *directory = freshDirectory("Ulvane install");
    ASSERT_FALSE(directory->empty());
    ASSERT_TRUE(createListedTree(*directory, shipped_));
    ASSERT_TRUE(installUninstaller(*directory, flowFixture("shipped_install.txt"), executable));
    ASSERT_TRUE(createProgramGroup("Ulvane"));
    ASSERT_TRUE(createUninstallKey(*executable));
  }

  // Every listed path, the executable, the group and the key are still there,
  // and no script was written.
  void expectNothingRemoved(const std::vector<std::string>& paths, const std::string& executable) {
    EXPECT_EQ(paths.size(), countExisting(paths));
    EXPECT_TRUE(pathExists(executable));
    EXPECT_TRUE(isDirectory(programGroupFolder("Ulvane")));
    EXPECT_TRUE(registryKeyExists((std::string(uninstallKeyPath) + "\\A\\A1\\A11").c_str()));
    EXPECT_EQ(0u, entryCount(temporary_));
  }

  UninstallDescription shipped_;
  std::string temporary_;
};

TEST_F(UninstallerFlow, YesRemovesTheShippedInstallationThenItself) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  std::vector<std::string> paths = listedPaths(directory, shipped_);
  // 87 files, 13 twins, 65 files in subdirectories, 6 listed directories.
  ASSERT_EQ(87u + 13u + 65u + 6u, paths.size());
  ASSERT_EQ(paths.size(), countExisting(paths));

  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary_, [&] {
    // Everything is gone before the box comes, and the script already waits.
    EXPECT_EQ(0u, countExisting(paths));
    EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
    EXPECT_TRUE(registryKeyExists("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_TRUE(pathExists(executable));
    EXPECT_EQ(1u, entryCount(temporary_));
  }));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}

TEST_F(UninstallerFlow, TheScriptIsANewFileInTheWindowsTempStartedWithoutAutoRun) {
  // Anyone may create files in the Windows directory's Temp: a T20.bat that
  // someone put there is neither rewritten nor run.
  std::string marker = freshDirectory("Ulvane marker") + "\\planted ran.txt";
  const std::string planted = "@echo run>>\"" + marker + "\"\r\n";
  ASSERT_TRUE(writeFile(temporary_ + "\\T20.bat", planted));
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  char system[MAX_PATH];
  ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
  const std::string expected =
      "\"" + std::string(system) + "\\cmd.exe\" /d /c \"\"" + temporary_ + "\\T21.bat\"\"";

  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary_));
  ASSERT_NO_FATAL_FAILURE(answerBox("Confirm Uninstallation", confirmText, yesNo, "&Yes"));
  HWND finished = nullptr;
  ASSERT_TRUE(waitForWindow("Finished", boxTimeout, &finished));
  // The uninstaller's one child: the system's interpreter with the script.
  std::vector<std::string> lines;
  waitUntil(Deadline(5000), [&] {
    lines.clear();
    for (DWORD child : childProcessIds(run.processId())) lines.push_back(processCommandLine(child));
    return !lines.empty() && !lines[0].empty();
  });
  EXPECT_EQ(std::vector<std::string>{expected}, lines);
  ASSERT_NO_FATAL_FAILURE(answerBox("Finished", successText, okOnly, "OK"));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);
  // The script removes the executable, the directory and itself; the planted
  // file is all that is left in the Temp.
  EXPECT_TRUE(waitForSelfRemoval(executable, directory, selfRemovalTimeout));
  waitUntil(Deadline(selfRemovalTimeout), [&] { return !pathExists(directory); });
  EXPECT_FALSE(pathExists(directory));
  waitUntil(Deadline(selfRemovalTimeout), [&] { return entryCount(temporary_) <= 1; });
  EXPECT_EQ(1u, entryCount(temporary_));
  std::string text;
  ASSERT_TRUE(readFile(temporary_ + "\\T20.bat", &text));
  EXPECT_EQ(planted, text);
  EXPECT_FALSE(pathExists(marker));
}

TEST_F(UninstallerFlow, AListedFileHeldOpenIsNamedInTheFinishedBox) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  std::vector<std::string> paths = listedPaths(directory, shipped_);
  // Open without delete sharing, as a running program holds its jar.
  const std::string held = directory + "\\libs\\tools.jar";
  HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);

  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(
      executable, temporary_,
      [&] {
        // The held file and the directory it keeps stay until the restart;
        // all else went. Held without delete sharing, it could not be renamed.
        std::vector<std::string> left;
        for (const std::string& path : paths)
          if (pathExists(path) && std::find(left.begin(), left.end(), path) == left.end()) left.push_back(path);
        EXPECT_EQ((std::vector<std::string>{directory + "\\libs", held}), left);
        EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
        EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
      },
      restartText({held, directory + "\\libs"})));
  CloseHandle(file);
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_EQ((std::vector<std::string>{"\\libs\\", "\\libs\\tools.jar"}), treeBelow(directory));
}

TEST_F(UninstallerFlow, AKeyThatStaysIsNamedInTheFinishedBoxAndInTheSilentExitCode) {
  // A subkey whose name has 64 characters stops the key's deletion.
  const std::string stuck = std::string(uninstallKeyPath) + "\\" + std::string(64, 'k');
  const std::string keyText =
      "Ulvane has been removed from the system, except for:\n"
      "the registry key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ulvane\n" +
      byHandText;
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "interactive");
    std::string directory, executable;
    ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, stuck.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegCloseKey(key);
    std::vector<std::string> paths = listedPaths(directory, shipped_);
    if (silent) {
      UninstallerRun run;
      ASSERT_TRUE(run.start(executable, temporary_, "/S"));
      DWORD exitCode = 99;
      ASSERT_TRUE(run.waitForExit(60000, &exitCode));
      EXPECT_EQ(2u, exitCode);
    } else {
      ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary_, [] {}, keyText));
    }
    EXPECT_EQ(0u, countExisting(paths));
    EXPECT_TRUE(registryKeyExists(stuck.c_str()));
    EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
    EXPECT_FALSE(pathExists(directory));
    ASSERT_TRUE(removeUninstallParentKey());
  }
}

TEST_F(UninstallerFlow, NoRemovesNothing) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  std::vector<std::string> paths = listedPaths(directory, shipped_);

  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary_));
  ASSERT_NO_FATAL_FAILURE(answerBox("Confirm Uninstallation", confirmText, yesNo, "&No"));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);

  expectNothingRemoved(paths, executable);
  EXPECT_FALSE(FindWindowA(nullptr, "Finished"));
}

// The image of the executable with its data spoiled one way or another, or
// held open by the test so that the uninstaller cannot read it.
struct Damage {
  const char* what;
  void (*spoil)(std::string& image, size_t imageSize);
  bool heldOpen;
};

void putWord(std::string& bytes, size_t at, uint32_t value) {
  writeLittleEndian(reinterpret_cast<unsigned char*>(&bytes[at]), value, 4);
}

void leaveAsItIs(std::string&, size_t) {}

const Damage damages[] = {
    // The stripped build ends in zero padding, which would read as a trailer
    // of an empty block if the image's own end were not checked.
    {"no data appended at all", [](std::string& image, size_t imageSize) { image.resize(imageSize); }, false},
    {"executable that cannot be opened", leaveAsItIs, true},
    {"more file records counted than there are",
     [](std::string& image, size_t) { putWord(image, image.size() - 16, 1000); }, false},
    {"2^32-1 file records counted",
     [](std::string& image, size_t) { putWord(image, image.size() - 16, 0xFFFFFFFF); }, false},
    {"data offset beyond the trailer",
     [](std::string& image, size_t) { putWord(image, image.size() - 20, static_cast<uint32_t>(image.size())); },
     false},
    {"last record cut short", [](std::string& image, size_t) { image.erase(image.size() - 23, 3); }, false},
    {"a name of 520 bytes",
     [](std::string& image, size_t imageSize) {
       image.resize(imageSize);
       std::string record(9, '\0');
       record += std::string(4, '\0') + std::string(520, 'n');
       putWord(record, 9, 520);
       image += record;
       std::string trailer(20, '\0');
       putWord(trailer, 0, static_cast<uint32_t>(imageSize));
       putWord(trailer, 4, 1);
       image += trailer;
     },
     false},
};

TEST_F(UninstallerFlow, DamagedOrMissingDataShowsTheFailureBoxAndRemovesNothing) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  std::vector<std::string> paths = listedPaths(directory, shipped_);
  std::string good;
  ASSERT_TRUE(readFile(executable, &good));
  std::string plain;
  ASSERT_TRUE(readFile(builtFile("UlvaneUninstall.exe"), &plain));
  ASSERT_GT(good.size(), plain.size());

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string image = good;
    damage.spoil(image, plain.size());
    ASSERT_TRUE(writeFile(executable, image));

    UninstallerRun run;
    ASSERT_TRUE(run.start(executable, temporary_));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (damage.heldOpen) {
      HWND box = nullptr;
      ASSERT_TRUE(waitForWindow("Confirm Uninstallation", boxTimeout, &box));
      held = CreateFileA(executable.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    ASSERT_NO_FATAL_FAILURE(answerBox("Confirm Uninstallation", confirmText, yesNo, "&Yes"));
    ASSERT_NO_FATAL_FAILURE(answerBox("Uninstall Failed", failureText, okOnly, "OK"));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    DWORD exitCode = 99;
    ASSERT_TRUE(run.waitForExit(10000, &exitCode));
    EXPECT_EQ(0u, exitCode);

    expectNothingRemoved(paths, executable);
  }
}

// One listed name, what stands on disk for it, and whether the run removes it.
struct Edge {
  const char* kind;     // "file" or "dir" when listed, null when not
  std::string listed;   // the name as listed
  std::string onDisk;   // what the test creates and then looks at
  bool directory;       // onDisk is a directory
  bool removed;
};

// The rich case of edge names: an installation in `outside`\app, with names
// that reach outside it. Gives the description; `locked` holds a listed file
// open so that it cannot be deleted.
struct EdgeInstallation {
  std::string app;
  std::vector<Edge> edges;
  UninstallDescription description;
  HANDLE locked = INVALID_HANDLE_VALUE;
  ~EdgeInstallation() {
    if (locked != INVALID_HANDLE_VALUE) CloseHandle(locked);
  }
};

// The box after the edge names' removal.
std::string edgeText(const std::string& app) {
  return restartText({app + "\\locked.txt"},
                     "Ulvane has been removed from the system, except for:\n1 listed name left alone in the "
                     "installation directory (a link on the way or in its place, attributes that cannot be read, or "
                     "a path too long)\n" + byHandText);
}

void buildEdgeInstallation(const std::string& outside, EdgeInstallation* installation) {
  std::string app = outside + "\\app";
  installation->app = app;
  ASSERT_TRUE(makeDirectories(app));
  // Full paths of exactly 259 characters are removed; one more is skipped,
  // never cut short to a name that exists.
  size_t stem = 259 - (app.size() + 1) - 4;
  std::string longest(stem, 'L'), tooLong(stem + 1, 'M');

  installation->edges = {
      {"file", "\\lead.txt", app + "\\lead.txt", false, true},
      {"file", "\\lone\\only.txt", app + "\\lone\\only.txt", false, true},
      {nullptr, "", app + "\\lone", true, true},
      {"file", "bin\\START.CMD", app + "\\bin\\START.CMD", false, true},
      {nullptr, "", app + "\\bin\\START.bat", false, true},
      // A listed ".bat" has no twin; the unlisted file keeps its directory.
      {"file", "bin\\plain.bat", app + "\\bin\\plain.bat", false, true},
      {nullptr, "", app + "\\bin\\plain.cmd", false, false},
      {nullptr, "", app + "\\bin", true, false},
      // Two levels deep: only the inner directory is tried.
      {"file", "a\\b\\deep.txt", app + "\\a\\b\\deep.txt", false, true},
      {nullptr, "", app + "\\a\\b", true, true},
      {nullptr, "", app + "\\a", true, false},
      // Missing and locked files do not stop the sequence.
      {"file", "missing.txt", "", false, true},
      {"file", "after-missing.txt", app + "\\after-missing.txt", false, true},
      {"file", "locked.txt", app + "\\locked.txt", false, false},
      {"file", "after-locked.txt", app + "\\after-locked.txt", false, true},
      // Names that reach outside the install directory are refused.
      {"file", "..\\victim.txt", outside + "\\victim.txt", false, false},
      {"file", "lone\\..\\..\\victim2.txt", outside + "\\victim2.txt", false, false},
      {"file", outside + "\\victim3.txt", outside + "\\victim3.txt", false, false},
      {"dir", "..\\empty outside", outside + "\\empty outside", true, false},
      {"file", longest + ".txt", app + "\\" + longest + ".txt", false, true},
      {"file", tooLong + ".txt", app + "\\" + tooLong + ".tx", false, false},
      {"dir", "empty listed", app + "\\empty listed", true, true},
  };
  for (const Edge& edge : installation->edges) {
    if (edge.kind && std::string(edge.kind) == "file")
      installation->description.files.push_back(UninstallFileRecord{0, 0, 0, edge.listed});
    else if (edge.kind)
      installation->description.directories.push_back(edge.listed);
    if (edge.onDisk.empty()) continue;
    if (edge.directory) {
      ASSERT_TRUE(makeDirectories(edge.onDisk)) << edge.onDisk;
    } else {
      size_t cut = edge.onDisk.find_last_of('\\');
      ASSERT_TRUE(makeDirectories(edge.onDisk.substr(0, cut)));
      ASSERT_TRUE(writeFile(edge.onDisk, "x")) << edge.onDisk;
    }
  }
  ASSERT_EQ(259u, (app + "\\" + longest + ".txt").size());
  installation->locked = CreateFileA((app + "\\locked.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, installation->locked);
}

bool deleteFileOf(const char* path, unsigned long*, void*) { return DeleteFileA(path) != 0; }
bool removeDirectoryOf(const char* path, unsigned long*, void*) { return RemoveDirectoryA(path) != 0; }

// The order of a try after every file, with the real file operations, on a
// copy of an installation (which has no links, so none is looked for).
void removeTryingAfterEveryFile(const std::string& installDirectory, const UninstallDescription& description) {
  std::vector<std::string> files;
  for (const UninstallFileRecord& file : description.files) files.push_back(file.name);
  removeTryingAfterEveryFile(installDirectory, files, description.directories,
                             RemovalOperations{deleteFileOf, removeDirectoryOf, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr});
}

void removeTryingAfterEveryFile(const std::string& installDirectory, const std::string& descriptionText) {
  UninstallDescription description;
  ASSERT_TRUE(parseUninstallDescription(descriptionText, description, nullptr));
  removeTryingAfterEveryFile(installDirectory, description);
}

TEST_F(UninstallerFlow, EdgeNamesAreRemovedOrSkippedAndTheSequenceGoesOn) {
  EdgeInstallation installation;
  ASSERT_NO_FATAL_FAILURE(buildEdgeInstallation(freshDirectory("Ulvane edge"), &installation));
  const std::string& app = installation.app;
  std::string executable;
  ASSERT_TRUE(installUninstallerWithData(app, installation.description, &executable));
  // No Program Manager and no uninstall key path: both steps fail silently.
  ASSERT_TRUE(stopDdeKeeper(10000));
  ASSERT_TRUE(removeUninstallParentKey());

  // The name too long to form is left alone and counts; the locked file goes
  // at restart; the names that reach outside were never the product's, nor
  // are the unlisted ones.
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(
      executable, temporary_,
      [&] {
        for (const Edge& edge : installation.edges) {
          if (edge.onDisk.empty()) continue;
          EXPECT_EQ(!edge.removed, pathExists(edge.onDisk)) << edge.onDisk;
        }
      },
      edgeText(app)));
  // The script still removes the executable and itself; the install
  // directory stays, since it holds what the data did not list.
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_TRUE(isDirectory(app));
  EXPECT_TRUE(pathExists(app + "\\bin\\plain.cmd"));
}

// The same edge names in two installations whose paths have the same length:
// one removed by UlvaneUninstall, the other by a try after every file.
TEST_F(UninstallerFlow, EdgeNamesLeaveWhatATryAfterEveryFileLeft) {
  EdgeInstallation uninstalled, replayed;
  ASSERT_NO_FATAL_FAILURE(buildEdgeInstallation("C:\\Ulvane edge A", &uninstalled));
  ASSERT_NO_FATAL_FAILURE(buildEdgeInstallation("C:\\Ulvane edge B", &replayed));
  ASSERT_EQ(treeBelow("C:\\Ulvane edge A"), treeBelow("C:\\Ulvane edge B"));
  std::string executable;
  ASSERT_TRUE(installUninstallerWithData(uninstalled.app, uninstalled.description, &executable));
  ASSERT_TRUE(copyFileTo(executable, replayed.app + "\\UlvaneUninstall.exe"));

  ASSERT_NO_FATAL_FAILURE(removeTryingAfterEveryFile(replayed.app + "\\", replayed.description));
  std::vector<std::string> expected = treeBelow("C:\\Ulvane edge B");
  std::vector<std::string> left;
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(
      executable, temporary_, [&] { left = treeBelow("C:\\Ulvane edge A"); }, edgeText(uninstalled.app)));
  EXPECT_EQ(expected, left);
  // Both removed something, and both kept what they must.
  EXPECT_FALSE(pathExists(uninstalled.app + "\\lone"));
  EXPECT_TRUE(pathExists(uninstalled.app + "\\bin\\plain.cmd"));
}

// Directories whose listed files are partly missing, listed out of order,
// some inside others: the last listed file of P\R comes after P's only try,
// and P\R emptied long before.
TEST_F(UninstallerFlow, PartlyMissingFilesLeaveWhatATryAfterEveryFileLeft) {
  const char* present[] = {"P\\R\\f1", "P\\g", "Q\\a1", "S\\b2", "U\\d1", "U\\unlisted.txt", "V\\W\\w1", "V\\v1"};
  const char* emptyDirectories[] = {"T"};
  const std::string description =
      "file\tP\\R\\f1\nfile\tQ\\a1\nfile\tP\\g\nfile\tS\\b1\nfile\tQ\\a2\nfile\tT\\c1\nfile\tV\\W\\w1\n"
      "file\tP\\R\\f2\nfile\tS\\b2\nfile\tQ\\a3\nfile\tT\\c2\nfile\tV\\v1\nfile\tU\\d1\nfile\tV\\W\\w2\ndir\tU\n";
  std::vector<std::string> trees[2];
  std::string executable;
  const char* roots[] = {"C:\\Ulvane missing A", "C:\\Ulvane missing B"};
  for (const char* root : roots) {
    std::string app = std::string(root) + "\\app";
    for (const char* file : present) {
      std::string path = app + "\\" + file;
      ASSERT_TRUE(makeDirectories(path.substr(0, path.find_last_of('\\'))) && writeFile(path, "x")) << path;
    }
    for (const char* directory : emptyDirectories) ASSERT_TRUE(makeDirectories(app + "\\" + directory));
  }
  ASSERT_EQ(treeBelow(roots[0]), treeBelow(roots[1]));
  ASSERT_TRUE(installUninstaller(std::string(roots[0]) + "\\app", description, &executable));
  ASSERT_TRUE(copyFileTo(executable, std::string(roots[1]) + "\\app\\UlvaneUninstall.exe"));

  ASSERT_NO_FATAL_FAILURE(removeTryingAfterEveryFile(std::string(roots[1]) + "\\app\\", description));
  trees[1] = treeBelow(roots[1]);
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary_, [&] { trees[0] = treeBelow(roots[0]); }));
  EXPECT_EQ(trees[1], trees[0]);
  // Stated as well: everything listed has gone, and so has every directory
  // that held listed files only, P and V included, although their inner
  // directories' last files come after their only tries; U keeps its
  // unlisted file.
  EXPECT_EQ((std::vector<std::string>{"\\app\\", "\\app\\U\\", "\\app\\U\\unlisted.txt", "\\app\\UlvaneUninstall.exe"}),
            trees[0]);
}

// The silent run, as a deployment tool starts it: runs the uninstaller with
// `arguments` and waits for its exit code, looking for any of its boxes all
// along and for a few seconds after it ended.
void runSilently(const std::string& executable, const std::string& temporary, const std::string& arguments,
                 DWORD* exitCode) {
  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary, arguments));
  const char* captions[] = {"Confirm Uninstallation", "Finished", "Uninstall Failed"};
  const char* shown = nullptr;
  auto boxShown = [&] {
    for (const char* caption : captions)
      if (FindWindowA(nullptr, caption)) shown = caption;
    return shown != nullptr;
  };
  auto ended = [&] { return run.waitForExit(0, exitCode); };
  ASSERT_TRUE(waitUntil(Deadline(60000), [&] { return boxShown() || ended(); })) << "the silent run did not end";
  ASSERT_EQ(nullptr, shown) << shown;
  EXPECT_FALSE(waitUntil(Deadline(3000), boxShown)) << shown;
}

class SilentRun : public UninstallerFlow {};

TEST_F(SilentRun, RemovesEverythingWithNoBoxAndExitsWithZero) {
  // Any case, either sign, among other arguments, which are ignored.
  for (const char* arguments : {"/S", "/x -s \"a b\""}) {
    SCOPED_TRACE(arguments);
    std::string directory, executable;
    ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
    std::vector<std::string> paths = listedPaths(directory, shipped_);
    DWORD exitCode = 99;
    ASSERT_NO_FATAL_FAILURE(runSilently(executable, temporary_, arguments, &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ(0u, countExisting(paths));
    EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
    // Then the script removes the executable and the directory.
    EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
    EXPECT_FALSE(pathExists(directory));
  }
}

TEST_F(SilentRun, DamagedDataExitsWithOneAndRemovesNothing) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  std::vector<std::string> paths = listedPaths(directory, shipped_);
  std::string image;
  ASSERT_TRUE(readFile(executable, &image));
  putWord(image, image.size() - 16, 1000);  // more file records than there are
  ASSERT_TRUE(writeFile(executable, image));
  DWORD exitCode = 99;
  ASSERT_NO_FATAL_FAILURE(runSilently(executable, temporary_, "/S", &exitCode));
  EXPECT_EQ(1u, exitCode);
  expectNothingRemoved(paths, executable);
}

// The names Windows is to delete at its next start, as MoveFileExA with
// MOVEFILE_DELAY_UNTIL_REBOOT leaves them: pairs of a name and an empty
// target.
std::vector<std::string> pendingDeletions() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return names;
  std::string value(65536, '\0');
  DWORD size = static_cast<DWORD>(value.size()), type = 0;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(&value[0]),
                       &size) == ERROR_SUCCESS) {
    value.resize(size);
    for (size_t at = 0; at < value.size() && value[at];) {
      std::string name = value.c_str() + at;
      at += name.size() + 1;
      std::string target = at < value.size() ? value.c_str() + at : "";
      at += target.size() + 1;
      names.push_back(target.empty() ? name : name + " -> " + target);
    }
  }
  RegCloseKey(key);
  return names;
}

// A running program's executable and a file held open without delete
// sharing: the one is renamed aside and goes at restart under its new name,
// the other under its own; their directory after them. Wine's wineboot -r
// carries out what Windows does at its next start.
TEST_F(SilentRun, FilesInUseExit3010AndAreGoneAfterTheRestart) {
  std::string directory = freshDirectory("Ulvane install");
  const std::string bin = directory + "\\bin";
  const std::string description =
      "file\treadme.txt\nfile\tbin\\server.exe\nfile\tbin\\stand_in.behaviour\nfile\tbin\\stand_in.record\n"
      "file\tbin\\held.jar\ndir\tbin\n";
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, description, &executable));
  ASSERT_TRUE(createUninstallKey(executable));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "x"));
  ASSERT_TRUE(makeDirectories(bin));
  ASSERT_TRUE(copyFileTo(builtFile("stand_in_server.exe"), bin + "\\server.exe"));
  ASSERT_TRUE(writeFile(bin + "\\stand_in.behaviour", "stdin=ignore\nlifetime-ms=120000\n"));
  ASSERT_TRUE(writeFile(bin + "\\held.jar", "x"));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION server = {};
  std::string commandLine = "\"" + bin + "\\server.exe\"";
  ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, bin.c_str(), &startup,
                             &server));
  CloseHandle(server.hThread);
  HANDLE held = CreateFileA((bin + "\\held.jar").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  ASSERT_TRUE(pendingDeletions().empty());

  DWORD exitCode = 99;
  ASSERT_NO_FATAL_FAILURE(runSilently(executable, temporary_, "/S", &exitCode));
  EXPECT_EQ(3010u, exitCode);
  EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
  EXPECT_EQ((std::vector<std::string>{"\\??\\" + bin + "\\~UlvaneRemoved1.tmp", "\\??\\" + bin + "\\held.jar",
                                      "\\??\\" + bin}),
            pendingDeletions());
  // The script may have removed the executable already.
  std::vector<std::string> left = treeBelow(directory);
  left.erase(std::remove(left.begin(), left.end(), "\\UlvaneUninstall.exe"), left.end());
  EXPECT_EQ((std::vector<std::string>{"\\bin\\", "\\bin\\held.jar", "\\bin\\~UlvaneRemoved1.tmp"}), left)
      << "the running program was not renamed aside";

  TerminateProcess(server.hProcess, 0);
  WaitForSingleObject(server.hProcess, 10000);
  CloseHandle(server.hProcess);
  CloseHandle(held);
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  ProcessResult restart = runProcess("wineboot.exe -r", "", 60000);
  ASSERT_TRUE(restart.started && !restart.timedOut);
  EXPECT_FALSE(pathExists(bin));
  EXPECT_TRUE(pendingDeletions().empty());
}

// A program whose top-level window never reads a message, as a hung one: the
// first message of a DDE conversation goes to every top-level window and
// waits for each.
class HungWindow {
 public:
  bool start() {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = "\"" + builtFile("hung_window.exe") + "\"";
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      return false;
    return waitUntil(Deadline(boxTimeout), [] { return FindWindowA(nullptr, "Ulvane hung window") != nullptr; });
  }
  ~HungWindow() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

 private:
  PROCESS_INFORMATION process_ = {};
};

TEST_F(SilentRun, AWindowThatReadsNoMessagesHoldsUpTheGroupsRemovalOnlyForSeconds) {
  std::string directory, executable;
  // The group is made before the hung window exists: the test's own
  // conversation would wait for it too.
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  ASSERT_TRUE(isDirectory(programGroupFolder("Ulvane")));
  HungWindow hung;
  ASSERT_TRUE(hung.start());
  DWORD started = GetTickCount();
  DWORD exitCode = 99;
  ASSERT_NO_FATAL_FAILURE(runSilently(executable, temporary_, "/S", &exitCode));
  std::printf("the silent run with a hung window ended within %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - started));
  EXPECT_EQ(0u, exitCode);
  // Removed by hand once the shell did not answer in time.
  EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
  EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}

TEST_F(UninstallerFlow, AWindowThatReadsNoMessagesHoldsUpTheInteractiveRunOnlyForSeconds) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installShipped(&directory, &executable));
  HungWindow hung;
  ASSERT_TRUE(hung.start());
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary_, [&] {
    EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
  }));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}

// With no Program Manager to talk to (a run as SYSTEM, no one logged on), the
// group's folders are cleared by hand, in the common and the user's Programs
// folder alike.
class GroupWithoutShell : public UninstallerFlow {
 protected:
  // The shipped installation, its group's folder made as the shell makes it
  // (an item file per caption) in both Programs folders; no DDE server.
  void installWithFolders(std::string* directory, std::string* executable, std::vector<std::string>* folders) {
    *directory = freshDirectory("Ulvane install");
    ASSERT_TRUE(createListedTree(*directory, shipped_));
    ASSERT_TRUE(installUninstaller(*directory, flowFixture("shipped_install.txt"), executable));
    ASSERT_TRUE(createUninstallKey(*executable));
    ASSERT_TRUE(stopDdeKeeper(10000));
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
      std::string programs = programsFolder(csidl);
      ASSERT_FALSE(programs.empty()) << csidl;
      std::string folder = programs + "\\Ulvane";
      ASSERT_TRUE(makeDirectories(folder)) << folder;
      for (const UninstallGroupItem& item : shipped_.groupItems)
        ASSERT_TRUE(writeFile(folder + "\\" + item.caption + ".lnk", "link"));
      ASSERT_TRUE(writeFile(folder + "\\Start Server.pif", "pif"));
      folders->push_back(folder);
    }
    ASSERT_NE((*folders)[0], (*folders)[1]);
  }
};

TEST_F(GroupWithoutShell, TheGroupsFoldersGo) {
  std::string directory, executable;
  std::vector<std::string> folders;
  ASSERT_NO_FATAL_FAILURE(installWithFolders(&directory, &executable, &folders));
  ASSERT_NO_FATAL_FAILURE(uninstallWithYes(executable, temporary_, [&] {
    for (const std::string& folder : folders) EXPECT_FALSE(pathExists(folder)) << folder;
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
  }));
  EXPECT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory));
}

TEST_F(GroupWithoutShell, AnUnlistedFileKeepsTheFolderAndItself) {
  std::string directory, executable;
  std::vector<std::string> folders;
  ASSERT_NO_FATAL_FAILURE(installWithFolders(&directory, &executable, &folders));
  for (const std::string& folder : folders) {
    ASSERT_TRUE(writeFile(folder + "\\My own.lnk", "mine"));
    ASSERT_TRUE(makeDirectories(folder + "\\Start Server"));  // a caption's name, but no item file
  }
  // The silent run takes the same way.
  DWORD exitCode = 99;
  ASSERT_NO_FATAL_FAILURE(runSilently(executable, temporary_, "/s", &exitCode));
  EXPECT_EQ(0u, exitCode);
  for (const std::string& folder : folders)
    EXPECT_EQ((std::vector<std::string>{"\\My own.lnk", "\\Start Server\\"}), treeBelow(folder)) << folder;
}

}  // namespace
