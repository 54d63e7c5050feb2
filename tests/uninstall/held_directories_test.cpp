// The one walk that holds the directories on the way to a path: which
// directories it opens, which stay held from one path to the next, and which
// a directory's removal lets go.
#include "held_directories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ascii_text.h"

namespace {

// Holds whatever it is asked to, except the names in `links`.
struct Holds {
  std::vector<std::string> opened;  // in order
  std::vector<std::string> now;     // held now
  std::vector<std::string> links;
};

bool hold(const char* path, void** held, void* context) {
  Holds& holds = *static_cast<Holds*>(context);
  *held = nullptr;
  holds.opened.push_back(path);
  if (std::count(holds.links.begin(), holds.links.end(), path)) return false;
  holds.now.push_back(path);
  *held = new std::string(path);
  return true;
}

void release(void* held, void* context) {
  Holds& holds = *static_cast<Holds*>(context);
  std::string* path = static_cast<std::string*>(held);
  auto found = std::find(holds.now.begin(), holds.now.end(), *path);
  EXPECT_TRUE(found != holds.now.end()) << *path;
  if (found != holds.now.end()) holds.now.erase(found);
  delete path;
}

bool neverALink(const char*, void*) { return false; }

RemovalOperations holding(Holds& holds) {
  RemovalOperations operations = {};
  operations.mustLeaveAlone = neverALink;
  operations.context = &holds;
  operations.holdDirectory = hold;
  operations.releaseDirectory = release;
  return operations;
}

// Where a listed name begins, as the removal computes it.
size_t startOf(const char* installDirectory) {
  size_t start = strlen(installDirectory);
  return start == 0 || installDirectory[start - 1] != '\\' ? start + 1 : start;
}

struct LinkCheckCase {
  const char* what;
  const char* installDirectory;
  const char* path;
  const char* heldBefore;  // a directory reached (itself held) before, or ""
  std::vector<std::string> directories;  // opened for `path`, outermost first
};

}  // namespace

TEST(HeldDirectories, OpenTheDirectoriesBelowTheBaseNotHeldAlready) {
  const std::vector<LinkCheckCase> cases = {
      {"a file of the install directory", "C:\\U\\", "C:\\U\\readme.txt", "", {}},
      {"every level", "C:\\U\\", "C:\\U\\a\\b\\c\\f.dll", "", {"C:\\U\\a", "C:\\U\\a\\b", "C:\\U\\a\\b\\c"}},
      {"below the deepest one held", "C:\\U\\", "C:\\U\\a\\b\\c\\f.dll", "C:\\U\\a\\b", {"C:\\U\\a\\b\\c"}},
      {"all held", "C:\\U\\", "C:\\U\\a\\b\\f.dll", "C:\\U\\a\\b", {}},
      {"held in another case", "C:\\U\\", "C:\\U\\LIB\\x\\f.dll", "c:\\u\\lib", {"C:\\U\\LIB\\x"}},
      // Only a whole directory of the path counts as held.
      {"held is a sibling with a longer name", "C:\\U\\", "C:\\U\\ab\\f", "C:\\U\\a", {"C:\\U\\ab"}},
      {"held is another directory", "C:\\U\\", "C:\\U\\a\\f", "C:\\U\\b", {"C:\\U\\a"}},
      // The directories around the path stay held, the path itself is let go.
      {"held is the path itself", "C:\\U\\", "C:\\U\\a\\b", "C:\\U\\a\\b", {}},
      {"held is the install directory", "C:\\U\\", "C:\\U\\a\\f", "C:\\U\\", {"C:\\U\\a"}},
      {"held is longer than the path", "C:\\U\\", "C:\\U\\a", "C:\\U\\a\\b\\c", {}},
      // Windows takes '/' as a separator too; an empty component names no
      // directory, and none is read with a trailing separator.
      {"forward slashes", "C:\\U\\", "C:\\U\\a/b\\f", "", {"C:\\U\\a", "C:\\U\\a/b"}},
      {"doubled separators", "C:\\U\\", "C:\\U\\a\\\\b//f", "", {"C:\\U\\a", "C:\\U\\a\\\\b"}},
      {"a second leading backslash", "C:\\U\\", "C:\\U\\\\a\\f", "", {"C:\\U\\\\a"}},
      {"a listed name ending in a backslash", "C:\\U\\", "C:\\U\\logs\\", "", {"C:\\U\\logs"}},
      // The backslash formRemovalPath adds is not a directory of the name.
      {"install directory without its backslash", "C:\\U", "C:\\U\\a\\f", "", {"C:\\U\\a"}},
      {"the drive's root", "C:\\", "C:\\a\\b\\f", "", {"C:\\a", "C:\\a\\b"}},
      {"the root itself", "C:\\", "C:\\", "", {}},
      {"dots stay as they are", "C:\\U\\", "C:\\U\\.\\a.\\f", "", {"C:\\U\\.", "C:\\U\\.\\a."}},
  };
  for (const LinkCheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    Holds holds;
    RemovalOperations operations = holding(holds);
    HeldDirectories held(operations);
    size_t start = startOf(c.installDirectory);
    if (c.heldBefore[0]) ASSERT_TRUE(held.reach(c.heldBefore, start, true));
    holds.opened.clear();
    EXPECT_TRUE(held.reach(c.path, start, false));
    EXPECT_EQ(c.directories, holds.opened);
    // Exactly the directories of the path are held now.
    EXPECT_EQ(held.count(), holds.now.size());
    for (size_t i = 0; i < held.count(); ++i)
      EXPECT_TRUE(equalsIgnoringAsciiCase(holds.now[i].c_str(), std::string(c.path, held.end(i)).c_str())) << i;
    held.releaseAll();
    EXPECT_TRUE(holds.now.empty());
  }
}

TEST(HeldDirectories, TheDeepestPathHasRoomForEveryDirectory) {
  // The install directory, 126 one-letter directories and a file of two
  // letters: 259 characters, the longest removal path.
  std::string path = "C:\\U\\";
  for (int i = 0; i < 126; ++i) path += "d\\";
  path += "ff";
  ASSERT_EQ(259u, path.size());
  Holds holds;
  RemovalOperations operations = holding(holds);
  HeldDirectories held(operations);
  ASSERT_TRUE(held.reach(path.c_str(), 5, false));
  ASSERT_EQ(126u, held.count());
  EXPECT_EQ(6u, held.end(0));
  EXPECT_EQ(256u, held.end(125));
}

TEST(HeldDirectories, ALinkOnTheWayLetsGoOfWhatThisPathAddedAndTellsWhere) {
  Holds holds;
  holds.links = {"C:\\U\\a\\b\\link", "C:\\U\\a\\x"};
  RemovalOperations operations = holding(holds);
  HeldDirectories held(operations);
  ASSERT_TRUE(held.reach("C:\\U\\a\\b\\f", 5, false));
  bool itself = true;
  EXPECT_FALSE(held.reach("C:\\U\\a\\b\\link\\deeper\\f", 5, false, &itself));
  EXPECT_FALSE(itself);
  // What the earlier path held and this one passes through stays.
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a", "C:\\U\\a\\b"}), holds.now);
  EXPECT_FALSE(held.reach("C:\\U\\a\\x", 5, true, &itself));
  EXPECT_TRUE(itself);
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a"}), holds.now);
}

TEST(HeldDirectories, ADirectoryLetGoForItsRemovalKeepsItsParentsHeld) {
  Holds holds;
  RemovalOperations operations = holding(holds);
  HeldDirectories held(operations);
  ASSERT_TRUE(held.reach("C:\\U\\a\\b\\c\\f", 5, false));
  held.releaseFrom("C:\\U\\a\\b\\c");
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a", "C:\\U\\a\\b"}), holds.now);
  // A directory around the held ones lets go of those inside it too, and
  // one that no held directory lies in lets go of nothing.
  ASSERT_TRUE(held.reach("C:\\U\\a\\b\\c\\f", 5, false));
  held.releaseFrom("C:\\U\\A\\B");
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a"}), holds.now);
  held.releaseFrom("C:\\U\\ab");
  held.releaseFrom("C:\\U\\z");
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a"}), holds.now);
  // The next path reopens only what was let go.
  holds.opened.clear();
  ASSERT_TRUE(held.reach("C:\\U\\a\\b\\g", 5, false));
  EXPECT_EQ((std::vector<std::string>{"C:\\U\\a\\b"}), holds.opened);
}

TEST(HeldDirectories, ALogPathIsHeldFromBelowItsRoot) {
  // The log's walk starts after "C:\" or "\\server\share\".
  Holds holds;
  RemovalOperations operations = holding(holds);
  HeldDirectories held(operations);
  ASSERT_TRUE(held.reach("C:\\logs\\run\\u.log", 3, false));
  EXPECT_EQ((std::vector<std::string>{"C:\\logs", "C:\\logs\\run"}), holds.opened);
  holds.opened.clear();
  ASSERT_TRUE(held.reach("\\\\server\\share\\logs\\u.log", 15, false));
  EXPECT_EQ((std::vector<std::string>{"\\\\server\\share\\logs"}), holds.opened);
}
