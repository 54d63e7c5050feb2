// The removal of the listed names, against a
// disk held in memory that behaves as DeleteFileA and RemoveDirectoryA do: a
// file goes unless it is locked, a directory only when it is empty, names
// compare ignoring the case of ASCII letters, and a link is followed as Wine
// follows one (removing a link to an empty directory removes that directory).
// Each case without links is also run in the order of a try after every file,
// which the plan must not tell apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "listed_removal.h"
#include "name_list.h"
#include "per_file_removal.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"

namespace {

const char kInstall[] = "C:\\U\\";

std::string folded(std::string path) {
  for (char& c : path)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return path;
}

struct Disk {
  struct Entry {
    bool directory;
    bool locked;
    std::string target;  // folded; a link when not empty
    bool pinned = false;  // locked so that it cannot even be renamed; a directory: cannot be removed
  };
  std::map<std::string, Entry> entries;  // by folded full path
  std::vector<std::string> tries;        // directories tried, in order
  std::vector<std::string> checks;       // paths tested for being a link, and "list DIR", in order
  std::vector<std::string> unlistable;   // folded directories whose listing fails
  std::vector<std::string> restart;      // names scheduled for deletion at restart, in order
  std::vector<std::string> held;         // directories held open now
  std::vector<std::string> heldWhenTried;  // directories tried, or held ones renamed, while held
  std::vector<std::string> unschedulable;  // folded paths that cannot be scheduled
  std::vector<std::string> heldAtTries;    // per try: the directory, then those held then
  std::vector<std::string> protections;    // "path held N": each protected directory, with whether it was
                                           // held and how many names were scheduled before
  std::vector<std::string> unprotectable;  // folded directories whose DACL cannot be set
  std::string ownExecutable;               // folded path of the running uninstaller
  uint64_t nextNumber = 1;                 // the next unpredictable number

  void addDirectory(const std::string& path) {
    for (size_t cut = path.find('\\', 3); cut != std::string::npos; cut = path.find('\\', cut + 1))
      entries[folded(path.substr(0, cut))] = {true, false, ""};
    entries[folded(path)] = {true, false, ""};
  }
  void addFile(const std::string& path, bool locked = false) {
    addDirectory(path.substr(0, path.find_last_of('\\')));
    entries[folded(path)] = {false, locked, ""};
  }
  void addLink(const std::string& path, const std::string& target) {
    addDirectory(path.substr(0, path.find_last_of('\\')));
    entries[folded(path)] = {false, false, folded(target)};
  }
  // The folded path with every link on its way followed, and its last
  // component too when `followLast`; '/' and doubled separators read as '\'.
  std::string resolved(const std::string& path, bool followLast) const {
    std::string rest = folded(path), at = rest.substr(0, 3);
    rest.erase(0, 3);
    for (int followed = 0; followed < 40;) {
      size_t cut = rest.find_first_of("\\/");
      std::string component = rest.substr(0, cut);
      rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
      if (component.empty()) {
        if (rest.empty()) return at;
        continue;
      }
      at += (at.back() == '\\' ? "" : "\\") + component;
      auto found = entries.find(at);
      if (found == entries.end() || found->second.target.empty() || (rest.empty() && !followLast)) {
        if (rest.empty()) return at;
        continue;
      }
      at = found->second.target;
      ++followed;
      if (rest.empty()) return at;
    }
    return at;
  }
  bool empty(const std::string& key) const {
    const std::string inside = key + "\\";
    auto next = entries.lower_bound(inside);
    return next == entries.end() || next->first.compare(0, inside.size(), inside) != 0;
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> paths;
    for (const auto& e : entries) paths.push_back(e.first + (e.second.directory ? "\\" : ""));
    return paths;
  }
};

// True when the name is gone afterwards; errors as Windows gives them.
bool deleteFile(const char* path, unsigned long* error, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  *error = 0;
  auto found = disk.entries.find(disk.resolved(path, true));
  if (found == disk.entries.end()) {
    *error = 2;
    return true;
  }
  if (found->second.directory || found->second.locked) {
    *error = found->second.directory ? 5 : 32;
    return false;
  }
  disk.entries.erase(found);
  return true;
}

bool removeDirectory(const char* path, unsigned long* error, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  disk.tries.push_back(path);
  *error = 0;
  std::string heldNow = path;
  for (const std::string& h : disk.held) {
    if (h == folded(path)) disk.heldWhenTried.push_back(path);
    heldNow += " " + h;
  }
  disk.heldAtTries.push_back(heldNow);
  std::string key = disk.resolved(path, true);
  auto found = disk.entries.find(key);
  if (found == disk.entries.end()) {
    *error = 2;
    return true;
  }
  if (!found->second.directory) {
    *error = 267;
    return false;
  }
  if (!disk.empty(key)) {
    *error = removalErrorDirectoryNotEmpty;
    return false;
  }
  if (found->second.pinned) {
    *error = 32;
    return false;
  }
  disk.entries.erase(found);
  // The link goes with the directory it led to.
  auto link = disk.entries.find(disk.resolved(path, false));
  if (link != disk.entries.end() && !link->second.target.empty()) disk.entries.erase(link);
  return true;
}

// A locked file can be renamed, as a running program's can, unless pinned.
bool renameAside(const char* from, const char* to, unsigned long* error, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  auto found = disk.entries.find(disk.resolved(from, true));
  if (found == disk.entries.end() || found->second.pinned) {
    *error = found == disk.entries.end() ? 2 : 32;
    return false;
  }
  std::string target = disk.resolved(to, true);
  if (disk.entries.count(target)) {
    *error = removalErrorAlreadyExists;
    return false;
  }
  disk.entries[target] = found->second;
  disk.entries.erase(found);
  return true;
}

bool deleteAtRestart(const char* path, unsigned long* error, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  if (std::count(disk.unschedulable.begin(), disk.unschedulable.end(), folded(path))) {
    *error = 5;
    return false;
  }
  disk.restart.push_back(path);
  return true;
}

NameState nameState(const char* path, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  return disk.entries.count(disk.resolved(path, true)) || disk.entries.count(disk.resolved(path, false))
             ? NameState::present
             : NameState::absent;
}

// Read as GetFileAttributesA reads: with a trailing separator, a link shows as
// the directory it leads to.
bool mustLeaveAlone(const char* path, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  disk.checks.push_back(path);
  std::string text = path;
  if (text.empty() || text.back() == '\\' || text.back() == '/') return false;
  auto found = disk.entries.find(disk.resolved(path, false));
  return found != disk.entries.end() && !found->second.target.empty();
}

// Lists the entries directly inside the directory, as FindFirstFileA does:
// their names as on disk (here folded), links as links.
bool listDirectory(const char* directory, ListedEntry entry, void* sink, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  disk.checks.push_back(std::string("list ") + directory);
  std::string key = disk.resolved(directory, true);
  auto found = disk.entries.find(key);
  if (found == disk.entries.end() || !found->second.directory ||
      std::count(disk.unlistable.begin(), disk.unlistable.end(), key))
    return false;
  const std::string inside = key + "\\";
  for (auto e = disk.entries.upper_bound(inside);
       e != disk.entries.end() && e->first.compare(0, inside.size(), inside) == 0; ++e)
    if (e->first.find('\\', inside.size()) == std::string::npos)
      entry(e->first.c_str() + inside.size(), !e->second.target.empty(), sink);
  return true;
}

bool protectDirectory(const char* path, unsigned long* error, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  bool held = std::count(disk.held.begin(), disk.held.end(), folded(path)) > 0;
  disk.protections.push_back(folded(path) + (held ? " held " : " unheld ") + std::to_string(disk.restart.size()));
  if (std::count(disk.unprotectable.begin(), disk.unprotectable.end(), folded(path))) {
    *error = 5;
    return false;
  }
  return true;
}

uint64_t unpredictableNumber(void* context) { return static_cast<Disk*>(context)->nextNumber++; }

bool isOwnExecutable(const char* path, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  return !disk.ownExecutable.empty() && disk.resolved(path, true) == disk.ownExecutable;
}

RemovalOperations on(Disk& disk) {
  return RemovalOperations{deleteFile, removeDirectory, mustLeaveAlone, listDirectory, &disk, nullptr, nullptr,
                           nullptr,    nullptr,         nullptr,        nullptr,       nullptr, nullptr};
}

// Holds a directory as Windows does once it has checked it for a link.
bool holdDirectory(const char* path, void** held, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  *held = nullptr;
  if (mustLeaveAlone(path, context)) return false;
  disk.held.push_back(folded(path));
  *held = new std::string(folded(path));
  return true;
}

void releaseDirectory(void* held, void* context) {
  Disk& disk = *static_cast<Disk*>(context);
  std::string* path = static_cast<std::string*>(held);
  auto found = std::find(disk.held.begin(), disk.held.end(), *path);
  if (found != disk.held.end()) disk.held.erase(found);
  delete path;
}

// With every operation of Windows: files in use scheduled at restart, the
// directories on the way held, names left alone looked at again.
RemovalOperations withEverything(Disk& disk) {
  return RemovalOperations{deleteFile,        removeDirectory,     mustLeaveAlone,  listDirectory,    &disk,
                           renameAside,       deleteAtRestart,     holdDirectory,   releaseDirectory, nameState,
                           protectDirectory,  unpredictableNumber, isOwnExecutable};
}
// The same without listings: every name read on its own.
RemovalOperations unlisted(Disk& disk) {
  return RemovalOperations{deleteFile, removeDirectory, mustLeaveAlone, nullptr, &disk, nullptr, nullptr,
                           nullptr,    nullptr,         nullptr,        nullptr, nullptr, nullptr};
}

// The decoded data of a list of files and directories.
struct Listed {
  std::vector<std::string> files, directories;
  bool decode(UninstallData& data) const {
    UninstallDescription description;
    for (const std::string& f : files) description.files.push_back({0, 0, 0, f});
    description.directories = directories;
    std::string b = "XX";  // no executable image before the records
    std::string block;
    if (!encodeUninstallData(description, static_cast<uint32_t>(b.size()), block)) return false;
    b += block;
    return decodeUninstallData(reinterpret_cast<const unsigned char*>(b.data()), b.size(), data);
  }
};

// Runs both orders on copies of `disk`; gives the planned run's disk.
Disk expectSameEndState(const Disk& disk, const Listed& listed, const std::string& what) {
  UninstallData data;
  EXPECT_TRUE(listed.decode(data)) << what;
  Disk planned = disk, everyFile = disk;
  removeListedNames(kInstall, data, on(planned));
  removeTryingAfterEveryFile(kInstall, listed.files, listed.directories, on(everyFile));
  EXPECT_EQ(everyFile.listing(), planned.listing()) << what;
  return planned;
}


}  // namespace

TEST(ListedRemoval, ADirectoryWhoseLastFilesAreMissingGoesAsBefore) {
  // R empties with f1 (f2 is missing); P's one try, after g, finds it gone in
  // both orders only because R is tried before it.
  Disk disk;
  disk.addFile("C:\\U\\P\\R\\f1");
  disk.addFile("C:\\U\\P\\g");
  disk.addFile("C:\\U\\UlvaneUninstall.exe", true);
  Listed listed{{"P\\R\\f1", "P\\g", "P\\R\\f2"}, {}};
  Disk after = expectSameEndState(disk, listed, "nested");
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\", "c:\\u\\ulvaneuninstall.exe"}), after.listing());
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\P\\R", "C:\\U\\P", "C:\\U\\P\\R"}), after.tries);
}

TEST(ListedRemoval, TwinsLockedUnlistedAndListedDirectoriesEndAsBefore) {
  Disk disk;
  disk.addFile("C:\\U\\bin\\start.cmd");
  disk.addFile("C:\\U\\bin\\start.bat");
  disk.addFile("C:\\U\\bin\\STOP.CMD");
  disk.addFile("C:\\U\\bin\\STOP.bat");
  disk.addFile("C:\\U\\lib\\a.jar");
  disk.addFile("C:\\U\\lib\\locked.jar", true);
  disk.addFile("C:\\U\\docs\\index.html");
  disk.addFile("C:\\U\\docs\\notes.txt");  // not listed
  disk.addDirectory("C:\\U\\logs");
  disk.addDirectory("C:\\U\\a\\b");
  disk.addFile("C:\\U\\a\\b\\deep.txt");
  Listed listed{{"bin\\start.cmd", "lib\\a.jar", "bin\\STOP.CMD", "lib\\locked.jar", "docs\\index.html",
                 "a\\b\\deep.txt", "missing\\x.txt"},
                {"bin", "lib", "docs", "logs", "a"}};
  Disk after = expectSameEndState(disk, listed, "shipped-like");
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\", "c:\\u\\docs\\", "c:\\u\\docs\\notes.txt", "c:\\u\\lib\\",
                                      "c:\\u\\lib\\locked.jar"}),
            after.listing());
  // One try for each holding directory, then the five listed.
  EXPECT_EQ(5u + 5u, after.tries.size());
}

TEST(ListedRemoval, RandomTreesEndAsWithATryAfterEveryFile) {
  std::mt19937 random(20261221);
  const char* components[] = {"a", "A", "b", "c"};
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  for (int round = 0; round < 3000; ++round) {
    // Directories up to three deep; a few of their files listed, some of those
    // missing or locked; unlisted files here and there; twins of ".cmd" names.
    std::vector<std::string> directories = {""};
    for (int i = 0, n = 1 + static_cast<int>(pick(6)); i < n; ++i) {
      std::string parent = directories[pick(directories.size())];
      if (std::count(parent.begin(), parent.end(), '\\') < 3)
        directories.push_back(parent + components[pick(4)] + "\\");
    }
    Disk disk;
    disk.addFile("C:\\U\\UlvaneUninstall.exe", true);
    Listed listed;
    for (int i = 0, n = 1 + static_cast<int>(pick(10)); i < n; ++i) {
      std::string name =
          directories[pick(directories.size())] + "f" + std::to_string(pick(4)) + (pick(3) == 0 ? ".cmd" : ".txt");
      listed.files.push_back(name);
      std::string path = std::string(kInstall) + name;
      switch (pick(4)) {
        case 0:
          break;  // missing
        case 1:
          disk.addFile(path, true);
          break;
        default:
          disk.addFile(path);
      }
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cmd") == 0 && pick(2))
        disk.addFile(path.substr(0, path.size() - 4) + ".bat");
    }
    for (int i = 0, n = static_cast<int>(pick(3)); i < n; ++i)
      disk.addFile(std::string(kInstall) + directories[pick(directories.size())] + "unlisted.txt");
    for (const std::string& d : directories)
      if (!d.empty() && pick(2)) listed.directories.push_back(d.substr(0, d.size() - 1));
    expectSameEndState(disk, listed, "round " + std::to_string(round));
    if (HasFailure()) break;
  }
}

TEST(ListedRemoval, NothingIsRemovedThroughALinkNorAsOne) {
  // sub leads to C:\T outside the installation, cache to the empty C:\E;
  // a listed file and a ".bat" twin are links to files in C:\W.
  Disk disk;
  disk.addFile("C:\\U\\UlvaneUninstall.exe", true);
  disk.addFile("C:\\U\\lib\\a.jar");
  disk.addFile("C:\\U\\bin\\start.cmd");
  disk.addFile("C:\\U\\plain\\x.txt");
  disk.addFile("C:\\T\\f.dll");
  disk.addFile("C:\\T\\other.dll");
  disk.addFile("C:\\T\\old\\x");
  disk.addDirectory("C:\\T\\empty");
  disk.addDirectory("C:\\E");
  disk.addFile("C:\\W\\start.bat");
  disk.addFile("C:\\W\\tool.exe");
  disk.addLink("C:\\U\\sub", "C:\\T");
  disk.addLink("C:\\U\\cache", "C:\\E");
  disk.addLink("C:\\U\\bin\\start.bat", "C:\\W\\start.bat");
  disk.addLink("C:\\U\\bin\\tool.exe", "C:\\W\\tool.exe");
  Listed listed{{"sub\\f.dll", "lib\\a.jar", "SUB\\other.dll", "sub/old\\x", "bin\\start.cmd", "bin\\tool.exe",
                 "plain\\x.txt"},
                {"sub\\empty", "sub\\old", "sub\\", "sub", "cache", "lib", "bin", "plain"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));

  // Without the checks, the removal would reach through the links: the test's
  // disk follows them.
  Disk unchecked = disk;
  removeTryingAfterEveryFile(kInstall, listed.files, listed.directories, on(unchecked));
  EXPECT_EQ(0u, unchecked.entries.count("c:\\t\\f.dll"));
  EXPECT_EQ(0u, unchecked.entries.count("c:\\t\\empty"));
  EXPECT_EQ(0u, unchecked.entries.count("c:\\e"));
  EXPECT_EQ(0u, unchecked.entries.count("c:\\w\\start.bat"));

  removeListedNames(kInstall, data, on(disk));
  // Every link and everything behind one stays; the rest of the names go.
  EXPECT_EQ((std::vector<std::string>{"c:\\e\\", "c:\\t\\", "c:\\t\\empty\\", "c:\\t\\f.dll", "c:\\t\\old\\",
                                      "c:\\t\\old\\x", "c:\\t\\other.dll", "c:\\u\\", "c:\\u\\bin\\",
                                      "c:\\u\\bin\\start.bat", "c:\\u\\bin\\tool.exe", "c:\\u\\cache",
                                      "c:\\u\\sub", "c:\\u\\ulvaneuninstall.exe", "c:\\w\\", "c:\\w\\start.bat",
                                      "c:\\w\\tool.exe"}),
            disk.listing());
  // No directory behind a link was ever tried: only bin, lib and plain (after
  // their files and as listed) were.
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\lib", "C:\\U\\bin", "C:\\U\\plain", "C:\\U\\lib", "C:\\U\\bin",
                                      "C:\\U\\plain"}),
            disk.tries);
}

TEST(ListedRemoval, ADirectoryIsCheckedAndListedOnceForItsFilesAndAgainAfterItsOwnTry) {
  Disk disk;
  disk.addFile("C:\\U\\P\\R\\f1");
  disk.addFile("C:\\U\\P\\g");
  disk.addFile("C:\\U\\a\\1");
  disk.addFile("C:\\U\\a\\2");
  disk.addFile("C:\\U\\a\\3.cmd");
  Listed listed{{"P\\R\\f1", "P\\g", "P\\R\\f2", "a\\1", "a\\2", "a\\3.cmd", "top.txt"}, {"P", "a"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  removeListedNames(kInstall, data, on(disk));
  // A directory is listed for a name whose next file lies in it too; a name
  // alone in its directory, and one the listing does not show (a twin that
  // was never there), is read on its own.
  EXPECT_EQ((std::vector<std::string>{
                "C:\\U\\P", "C:\\U\\P\\R", "C:\\U\\P\\R\\f1",             // then P\R is tried; P stays held
                "C:\\U\\P\\g",                                         // then P
                "C:\\U\\P", "C:\\U\\P\\R", "C:\\U\\P\\R\\f2",             // then P\R again
                "C:\\U\\a", "list C:\\U\\a", "C:\\U\\a\\3.bat",              // then a
                "C:\\U\\top.txt", "C:\\U\\P", "C:\\U\\a"}),
            disk.checks);
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\"}), disk.listing());
}

TEST(ListedRemoval, TenThousandFilesInAHundredDirectoriesTakeOneListingAndTwoChecksPerDirectory) {
  Listed listed;
  Disk disk;
  for (int d = 0; d < 100; ++d) {
    for (int f = d; f < 10000; f += 100) {
      listed.files.push_back("dir" + std::to_string(d) + "\\file" + std::to_string(f) + ".jar");
      disk.addFile(std::string(kInstall) + listed.files.back());
    }
    listed.directories.push_back("dir" + std::to_string(d));
  }
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  Disk withoutListings = disk;
  EXPECT_EQ(0u, removeListedNames(kInstall, data, on(disk)));
  // Each directory on the way to its files, its listing, each listed directory.
  EXPECT_EQ(100u + 100u + 100u, disk.checks.size());
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\"}), disk.listing());
  // Without listings, each file is read on its own as well.
  EXPECT_EQ(0u, removeListedNames(kInstall, data, unlisted(withoutListings)));
  EXPECT_EQ(10000u + 100u + 100u, withoutListings.checks.size());
  EXPECT_EQ(disk.listing(), withoutListings.listing());
}

TEST(ListedRemoval, DirectoriesListedInTurnAreNotListedForEachName) {
  // Names that alternate between two directories would otherwise list one of
  // them for every name.
  Listed listed;
  Disk disk;
  for (int f = 0; f < 50; ++f)
    for (const char* d : {"a", "b"}) {
      listed.files.push_back(std::string(d) + "\\file" + std::to_string(f));
      disk.addFile(std::string(kInstall) + listed.files.back());
    }
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  EXPECT_EQ(0u, removeListedNames(kInstall, data, on(disk)));
  EXPECT_EQ(0, std::count_if(disk.checks.begin(), disk.checks.end(),
                             [](const std::string& c) { return c.compare(0, 5, "list ") == 0; }));
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\"}), disk.listing());
}

TEST(ListedRemoval, CountsTheFilesThatStillExistAfterTheirDeletionWasTried) {
  // Locked files and twins stay and count; missing, skipped, unlisted and
  // linked names do not, nor does a directory that stays.
  Disk disk;
  disk.addFile("C:\\U\\UlvaneUninstall.exe", true);
  disk.addFile("C:\\U\\bin\\held.jar", true);
  disk.addFile("C:\\U\\bin\\start.cmd");
  disk.addFile("C:\\U\\bin\\start.bat", true);
  disk.addFile("C:\\U\\bin\\gone.jar");
  disk.addFile("C:\\U\\docs\\notes.txt");  // not listed
  disk.addFile("C:\\U\\docs\\index.html");
  disk.addFile("C:\\T\\f.dll");
  disk.addLink("C:\\U\\sub", "C:\\T");
  disk.addFile("C:\\X\\victim.txt");
  Listed listed{{"bin\\held.jar", "bin\\start.cmd", "bin\\gone.jar", "bin\\missing.jar", "docs\\index.html",
                 "sub\\f.dll", "..\\X\\victim.txt", "top-missing.txt"},
                {"bin", "docs"}};
  for (bool listings : {true, false}) {
    SCOPED_TRACE(listings ? "with listings" : "without listings");
    Disk run = disk;
    UninstallData data;
    ASSERT_TRUE(listed.decode(data));
    EXPECT_EQ(2u, removeListedNames(kInstall, data, listings ? on(run) : unlisted(run)));
    EXPECT_EQ((std::vector<std::string>{"c:\\t\\", "c:\\t\\f.dll", "c:\\u\\", "c:\\u\\bin\\",
                                        "c:\\u\\bin\\held.jar", "c:\\u\\bin\\start.bat", "c:\\u\\docs\\",
                                        "c:\\u\\docs\\notes.txt", "c:\\u\\sub", "c:\\u\\ulvaneuninstall.exe",
                                        "c:\\x\\", "c:\\x\\victim.txt"}),
              run.listing());
  }
  // Nothing listed, nothing counted.
  UninstallData none;
  Disk empty;
  EXPECT_EQ(0u, removeListedNames(kInstall, none, on(empty)));
}

TEST(ListedRemoval, ADirectoryThatCannotBeListedHasEachNameReadOnItsOwn) {
  // A link among the files of a directory whose listing fails is still found.
  Disk disk;
  disk.addFile("C:\\U\\lib\\a.jar");
  disk.addFile("C:\\W\\tool.exe");
  disk.addLink("C:\\U\\lib\\tool.exe", "C:\\W\\tool.exe");
  disk.unlistable.push_back("c:\\u\\lib");
  Listed listed{{"lib\\a.jar", "lib\\tool.exe"}, {}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  EXPECT_EQ(0u, removeListedNames(kInstall, data, on(disk)));
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\lib", "list C:\\U\\lib", "C:\\U\\lib\\a.jar", "C:\\U\\lib\\tool.exe"}),
            disk.checks);
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\", "c:\\u\\lib\\", "c:\\u\\lib\\tool.exe", "c:\\w\\",
                                      "c:\\w\\tool.exe"}),
            disk.listing());
}

namespace {

// Every fate the removal reports, as "path fate [renamed to]".
struct Fates {
  std::vector<std::string> lines;
  static void note(const ListedNameReport& r, void* context) {
    static const char* const names[] = {"removed",   "absent", "unsafe", "too long", "through a link", "a link",
                                        "unreadable", "scheduled", "failed", "kept",     "held",
                                        "own executable"};
    std::string line = std::string(r.path[0] ? r.path : r.name) + (r.directory ? " (dir) " : " ") +
                       names[static_cast<int>(r.fate)];
    if (r.renamedTo) line += std::string(" as ") + r.renamedTo;
    static_cast<Fates*>(context)->lines.push_back(line);
  }
};

ListedRemovalTally tallyInto(Fates& fates) {
  ListedRemovalTally tally;
  tally.sink = Fates::note;
  tally.sinkContext = &fates;
  return tally;
}

}  // namespace

TEST(ListedRemoval, FilesInUseGoAtRestartRenamedAsideUnderProtectedDirectoriesAndHeldOnesStay) {
  Disk disk;
  disk.addFile("C:\\U\\lib\\held.jar", true);
  disk.addFile("C:\\U\\lib\\~UlvaneRemoved0000000000000001.tmp");  // someone's: not replaced
  disk.addFile("C:\\U\\lib\\ext\\pinned.dll", true);
  disk.entries["c:\\u\\lib\\ext\\pinned.dll"].pinned = true;
  disk.addFile("C:\\U\\lib\\ext\\b.dll");
  disk.addFile("C:\\U\\top.exe", true);
  disk.addFile("C:\\U\\UlvaneUninstall.exe", true);
  disk.ownExecutable = "c:\\u\\ulvaneuninstall.exe";
  disk.addFile("C:\\U\\docs\\x.txt");
  disk.addFile("C:\\U\\docs\\user.txt");  // not listed
  Listed listed{{"lib\\held.jar", "lib\\ext\\pinned.dll", "lib\\ext\\b.dll", "top.exe", "ULVANEUNINSTALL.EXE",
                 "docs\\x.txt"},
                {"lib\\ext", "lib", "docs"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  Fates fates;
  ListedRemovalTally tally = tallyInto(fates);
  EXPECT_EQ(1u, removeListedNames(kInstall, data, withEverything(disk), &tally));

  // A file that can be renamed goes under a fresh name of the uninstaller's
  // own (a number is drawn for every name tried); one held so that it cannot
  // be renamed is never scheduled under its own name. The directories go after all files, inner first.
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\lib\\~UlvaneRemoved0000000000000002.tmp",
                                      "C:\\U\\~UlvaneRemoved0000000000000004.tmp", "C:\\U\\lib"}),
            disk.restart);
  EXPECT_EQ(3u, tally.scheduled);
  EXPECT_EQ(1u, tally.filesLeft);
  EXPECT_EQ(1u, tally.filesHeld);
  EXPECT_EQ(0u, tally.leftAlone);
  EXPECT_EQ(0u, tally.directoriesLeft);
  // Every directory from the install directory down to a scheduled name was
  // protected while held, once, before the first name was scheduled.
  EXPECT_EQ((std::vector<std::string>{"c:\\u held 0", "c:\\u\\lib held 0"}), disk.protections);
  // Until the restart the renamed files stay where they were renamed; the
  // running uninstaller is left to its script.
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\", "c:\\u\\docs\\", "c:\\u\\docs\\user.txt", "c:\\u\\lib\\",
                                      "c:\\u\\lib\\ext\\", "c:\\u\\lib\\ext\\pinned.dll",
                                      "c:\\u\\lib\\~ulvaneremoved0000000000000001.tmp",
                                      "c:\\u\\lib\\~ulvaneremoved0000000000000002.tmp", "c:\\u\\ulvaneuninstall.exe",
                                      "c:\\u\\~ulvaneremoved0000000000000004.tmp"}),
            disk.listing());
  EXPECT_EQ((std::vector<std::string>{
                "C:\\U\\lib\\held.jar scheduled as C:\\U\\lib\\~UlvaneRemoved0000000000000002.tmp",
                "C:\\U\\lib\\ext\\pinned.dll held", "C:\\U\\lib\\ext\\b.dll removed",
                "C:\\U\\top.exe scheduled as C:\\U\\~UlvaneRemoved0000000000000004.tmp",
                "C:\\U\\ULVANEUNINSTALL.EXE own executable", "C:\\U\\docs\\x.txt removed",
                "C:\\U\\lib\\ext (dir) kept", "C:\\U\\docs (dir) kept", "C:\\U\\lib (dir) scheduled"}),
            fates.lines);
  EXPECT_TRUE(disk.held.empty());
}

TEST(ListedRemoval, NothingIsScheduledWhereADirectoryCannotBeProtectedNorUnderATakenName) {
  struct Case {
    const char* what;
    std::string unprotectable;
    int namesTaken;  // of the first aside names tried
    std::vector<std::string> fates;
    std::vector<std::string> listing;
  } cases[] = {
      {"the install directory", "c:\\u", 0, {"C:\\U\\lib\\held.jar failed", "C:\\U\\lib (dir) kept"},
       {"c:\\u\\", "c:\\u\\lib\\", "c:\\u\\lib\\held.jar"}},
      {"the file's directory", "c:\\u\\lib", 0, {"C:\\U\\lib\\held.jar failed", "C:\\U\\lib (dir) kept"},
       {"c:\\u\\", "c:\\u\\lib\\", "c:\\u\\lib\\held.jar"}},
      {"every name taken", "", 16, {"C:\\U\\lib\\held.jar failed", "C:\\U\\lib (dir) kept"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk;
    disk.addFile("C:\\U\\lib\\held.jar", true);
    if (!c.unprotectable.empty()) disk.unprotectable.push_back(c.unprotectable);
    char aside[removalPathSize];
    for (int i = 1; i <= c.namesTaken; ++i) {
      ASSERT_TRUE(formAsideName("C:\\U\\lib\\held.jar", static_cast<uint64_t>(i), aside, sizeof aside));
      disk.addFile(aside);
    }
    std::vector<std::string> before = disk.listing();
    Listed listed{{"lib\\held.jar"}, {"lib"}};
    UninstallData data;
    ASSERT_TRUE(listed.decode(data));
    Fates fates;
    ListedRemovalTally tally = tallyInto(fates);
    EXPECT_EQ(1u, removeListedNames(kInstall, data, withEverything(disk), &tally));
    EXPECT_EQ(0u, tally.scheduled);
    EXPECT_EQ(0u, tally.filesHeld);
    EXPECT_TRUE(disk.restart.empty());
    EXPECT_EQ(c.fates, fates.lines);
    // The file is under its own name again; no name someone took is replaced.
    EXPECT_EQ(c.listing.empty() ? before : c.listing, disk.listing());
  }
}

TEST(ListedRemoval, ADirectoryIsTriedWithItsParentsStillHeld) {
  Disk disk;
  disk.addFile("C:\\U\\a\\b\\c\\f");
  disk.addFile("C:\\U\\a\\b\\g");
  Listed listed{{"a\\b\\c\\f", "a\\b\\g"}, {"a\\b", "a"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  removeListedNames(kInstall, data, withEverything(disk));
  // The install directory is held throughout (something could be
  // scheduled), each directory around the one tried as well.
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a\\b\\c c:\\u c:\\u\\a c:\\u\\a\\b", "C:\\U\\a\\b c:\\u c:\\u\\a",
                                      "C:\\U\\a\\b c:\\u c:\\u\\a", "C:\\U\\a c:\\u"}),
            disk.heldAtTries);
  EXPECT_TRUE(disk.protections.empty());
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\"}), disk.listing());
}

TEST(ListedRemoval, AFileThatCanBeNeitherDeletedNorScheduledStaysUnderItsOwnName) {
  Disk disk;
  disk.addFile("C:\\U\\lib\\held.jar", true);
  disk.unschedulable.push_back("c:\\u\\lib\\~ulvaneremoved0000000000000001.tmp");
  Listed listed{{"lib\\held.jar"}, {"lib"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  Fates fates;
  ListedRemovalTally tally = tallyInto(fates);
  EXPECT_EQ(1u, removeListedNames(kInstall, data, withEverything(disk), &tally));
  EXPECT_EQ(1u, tally.filesLeft);
  EXPECT_EQ(0u, tally.scheduled);
  EXPECT_TRUE(disk.restart.empty());
  EXPECT_EQ((std::vector<std::string>{"c:\\u\\", "c:\\u\\lib\\", "c:\\u\\lib\\held.jar"}), disk.listing());
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\lib\\held.jar failed", "C:\\U\\lib (dir) kept"}), fates.lines);
}

TEST(ListedRemoval, WhatStaysIsCountedByWhyItStays) {
  Disk disk;
  disk.addFile("C:\\T\\f.dll");
  disk.addLink("C:\\U\\sub", "C:\\T");
  disk.addFile("C:\\W\\tool.exe");
  disk.addLink("C:\\U\\bin\\tool.exe", "C:\\W\\tool.exe");
  disk.addFile("C:\\U\\bin\\a.exe");
  disk.addDirectory("C:\\E");
  disk.addLink("C:\\U\\cache", "C:\\E");
  disk.addDirectory("C:\\U\\busy");
  disk.entries["c:\\u\\busy"].pinned = true;
  disk.addFile("C:\\U\\data\\user.txt");
  disk.addFile("C:\\X\\victim.txt");
  const std::string tooLong(300, 'n');
  Listed listed{{"bin\\tool.exe", "bin\\a.exe", "sub\\f.dll", "sub\\none.dll", tooLong, "..\\X\\victim.txt"},
                {"busy", "data", "cache", "bin"}};
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  for (bool everything : {true, false}) {
    SCOPED_TRACE(everything ? "with every operation" : "with the first five");
    Disk run = disk;
    Fates fates;
    ListedRemovalTally tally = tallyInto(fates);
    EXPECT_EQ(0u, removeListedNames(kInstall, data, everything ? withEverything(run) : on(run), &tally));
    // Left alone and there: the link, the name behind one, the name too long,
    // the listed link; the name behind a link that is not there, the unsafe
    // one and the directory kept by a user's file are not counted. The empty
    // directory that cannot be removed now goes at restart, or counts.
    EXPECT_EQ(everything ? 4u : 5u, tally.leftAlone);
    EXPECT_EQ(everything ? 0u : 1u, tally.directoriesLeft);
    EXPECT_EQ(0u, tally.filesLeft);
    EXPECT_EQ(everything ? 1u : 0u, tally.scheduled);
    EXPECT_EQ(everything ? std::vector<std::string>{"C:\\U\\busy"} : std::vector<std::string>{}, run.restart);
    EXPECT_EQ((std::vector<std::string>{
                  "C:\\U\\bin\\tool.exe a link", "C:\\U\\bin\\a.exe removed", "C:\\U\\sub\\f.dll through a link",
                  everything ? "C:\\U\\sub\\none.dll absent" : "C:\\U\\sub\\none.dll through a link",
                  tooLong + " too long", "..\\X\\victim.txt unsafe",
                  everything ? "C:\\U\\data (dir) kept" : "C:\\U\\busy (dir) failed",
                  everything ? "C:\\U\\cache (dir) a link" : "C:\\U\\data (dir) kept",
                  everything ? "C:\\U\\bin (dir) kept" : "C:\\U\\cache (dir) a link",
                  everything ? "C:\\U\\busy (dir) scheduled" : "C:\\U\\bin (dir) kept"}),
              fates.lines);
  }
}

TEST(ListedRemoval, DirectoriesAreHeldWhileTheirNamesGoAndReleasedBeforeEachTry) {
  Listed listed;
  Disk disk;
  for (const char* d : {"a", "a\\b", "a\\b\\c", "d"})
    for (int f = 0; f < 3; ++f) {
      listed.files.push_back(std::string(d) + "\\file" + std::to_string(f));
      disk.addFile(std::string(kInstall) + listed.files.back());
    }
  listed.files.push_back("a\\b\\late.txt");
  disk.addFile("C:\\U\\a\\b\\late.txt");
  listed.directories = {"a\\b\\c", "a\\b", "a", "d"};
  disk.addLink("C:\\U\\d\\link", "C:\\E");
  listed.files.push_back("d\\link\\x");
  disk.addFile("C:\\E\\x");
  UninstallData data;
  ASSERT_TRUE(listed.decode(data));
  Disk checkedOnly = disk;
  removeListedNames(kInstall, data, on(checkedOnly));
  removeListedNames(kInstall, data, withEverything(disk));
  // The same checks but for the install directory's, held while something
  // could be scheduled; the same tree; no directory tried while held,
  // nothing held at the end.
  checkedOnly.checks.insert(checkedOnly.checks.begin(), "C:\\U");
  EXPECT_EQ(checkedOnly.checks, disk.checks);
  EXPECT_EQ(checkedOnly.listing(), disk.listing());
  EXPECT_EQ((std::vector<std::string>{"c:\\e\\", "c:\\e\\x", "c:\\u\\", "c:\\u\\d\\", "c:\\u\\d\\link"}),
            disk.listing());
  EXPECT_TRUE(disk.heldWhenTried.empty()) << disk.heldWhenTried.front();
  EXPECT_TRUE(disk.held.empty());
}
