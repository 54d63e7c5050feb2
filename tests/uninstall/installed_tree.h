// An installed copy of the product for the uninstaller's Wine tests and its
// benchmark: the listed files on disk, UlvaneUninstall.exe with its data
// appended by the writer tool, the program group and the uninstall key, and a
// run of the real executable as a child process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uninstall_data_writer.h"

namespace flow_test {

// How long a test waits for a message box of the uninstaller to appear, and
// for its self-removal script to finish (the script's own wait is bounded by
// its author; this is only a ceiling).
const DWORD boxTimeout = 20000;
const DWORD selfRemovalTimeout = 30000;

// The text of a file of tests/uninstall/fixtures.
std::string flowFixture(const char* name);

// The Windows directory's Temp, where the uninstaller writes its script.
std::string windowsTemporaryDirectory();

// Waits until the uninstaller's executable is gone and its script has left
// `temporary` empty; false when that takes longer than `timeoutMs`.
bool waitForSelfRemoval(const std::string& executable, const std::string& temporary, DWORD timeoutMs);

// Directory + "\\" + name with one leading backslash of the name left out, as
// the uninstaller forms it.
std::string joinPath(const std::string& directory, const std::string& name);

// Every listed file (with some content) and, for a ".cmd" name, its ".bat"
// twin; every listed directory; the directories that hold them.
bool createListedTree(const std::string& directory, const UninstallDescription& description);

// Copies the built uninstaller into `directory` and appends data described by
// `descriptionText` with the writer tool. Gives the executable's path.
bool installUninstaller(const std::string& directory, const std::string& descriptionText, std::string* executable);
// The same with data the tool would refuse (names that leave the directory),
// as a list changed after the install would hold them: the block is
// appended by the writer directly.
bool installUninstallerWithData(const std::string& directory, const UninstallDescription& description,
                                std::string* executable);

// The uninstaller running as a child process, with TMP naming `temporaryDirectory`
// so that its self-removal script lands where the test can see it, and
// `arguments` after its quoted path on its command line.
class UninstallerRun {
 public:
  UninstallerRun() = default;
  UninstallerRun(const UninstallerRun&) = delete;
  UninstallerRun& operator=(const UninstallerRun&) = delete;
  ~UninstallerRun();  // ends a run that is still going
  bool start(const std::string& executable, const std::string& temporaryDirectory, const std::string& arguments = "");
  bool waitForExit(DWORD timeoutMs, DWORD* exitCode);
  // The running uninstaller's process id; 0 when it is not running.
  DWORD processId() const;

 private:
  HANDLE process_ = nullptr;
};

// The shell's Program Manager over DDE.
bool createProgramGroup(const char* name);

// HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ulvane with nested
// subkeys and values, its UninstallString naming `uninstaller` (quoted), as
// an installer writes it.
extern const char uninstallKeyPath[];
bool createUninstallKey(const std::string& uninstaller);
bool registryKeyExists(const char* path);
// Takes the whole ...\CurrentVersion\Uninstall key away.
bool removeUninstallParentKey();

// The shell's Programs folder of all users (CSIDL_COMMON_PROGRAMS) or of this
// user (CSIDL_PROGRAMS).
std::string programsFolder(int csidl);

// Names of the entries of a directory (no "." or "..").
size_t entryCount(const std::string& directory);

// Everything below `root`, relative to it, in the case it has on disk and
// sorted: directories end in a backslash, a link shows as "NAME (link)" and
// is not followed, and with `contents` each file as "NAME = CONTENT".
std::vector<std::string> treeBelow(const std::string& root, bool contents = false);

// The Unix path of a Windows one, from Wine's own kernel32; empty when there
// is none.
std::string unixPathOf(const std::string& path);

// A directory link as Wine shows a junction: a Unix symbolic link to a
// directory, which reads as a directory with FILE_ATTRIBUTE_REPARSE_POINT.
const DWORD linkAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// Plants at `link` a link to the directory `target` with the system's ln, and
// checks that Windows sees it as one.
bool plantDirectoryLink(const std::string& link, const std::string& target);

}  // namespace flow_test
