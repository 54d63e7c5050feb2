/*
 * Builds on disk, in the registry and in the shell what an installed product leaves behind, then
 * runs the real uninstaller against it and observes the result. The install helpers put an
 * executable with its data block appended into a directory, and `UninstallerRun` starts that
 * executable as a child and owns its process handle. After the child exits, `waitForSelfRemoval`,
 * `treeBelow` and `registryKeyExists` show what is left. Failures come back as false, an empty
 * string or zero, so callers have to check each step.
 */
#include "installed_tree.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

#include "test_support.h"

using namespace ulvane_test;

namespace flow_test {

// The export is looked up at run time because only Wine's kernel32 has it; on Windows the lookup
// gives null and the result is empty. Wine allocates the returned name on the process heap, so it
// is copied and then freed with HeapFree.
std::string unixPathOf(const std::string& path) {
  typedef char*(CDECL * UnixFileName)(LPCWSTR);
  FARPROC exported = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  UnixFileName toUnix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(exported));
  if (!toUnix) return "";
  wchar_t wide[MAX_PATH];
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
  char* name = toUnix(wide);
  if (!name) return "";
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

namespace {

// `relative` is either empty or starts with a backslash, and so does each entry. With root "C:\U",
// the first call searches "C:\U\*", records "\lib\" and recurses with "\lib", which yields
// "\lib\a.jar".
void listTree(const std::string& root, const std::string& relative, bool contents, std::vector<std::string>* entries) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((root + relative + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative + "\\" + name;
    // This test has to come before the directory test: a directory link carries both attributes,
    // and recursing into it would list files outside the tree or loop for ever.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      entries->push_back(path + " (link)");
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      entries->push_back(path + "\\");
      listTree(root, path, contents, entries);
    } else if (contents) {
      std::string content;
      readFile(root + path, &content);
      entries->push_back(path + " = " + content);
    } else {
      entries->push_back(path);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool endsInCmd(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char.
  for (char& c : tail) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return tail == ".cmd";
}

// The content names the file's own path, so a listing with contents shows when one file has taken
// another's place.
bool createFileWithParents(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  if (cut != std::string::npos && !makeDirectories(path.substr(0, cut))) return false;
  return writeFile(path, "installed: " + path + "\r\n");
}

}  // namespace

// Only one leading backslash is dropped: "C:\U" with "\lib\a" gives "C:\U\lib\a", while "\\lib"
// would keep its second one. An empty name gives the directory with a trailing backslash.
std::string joinPath(const std::string& directory, const std::string& name) {
  return directory + "\\" + (!name.empty() && name[0] == '\\' ? name.substr(1) : name);
}

bool createListedTree(const std::string& directory, const UninstallDescription& description) {
  for (const UninstallFileRecord& file : description.files) {
    std::string path = joinPath(directory, file.name);
    if (!createFileWithParents(path)) return false;
    // "bin\start.cmd" also gets "bin\start.bat"; the four characters cut off are the extension
    // that `endsInCmd` has just matched in any case.
    if (endsInCmd(path) && !createFileWithParents(path.substr(0, path.size() - 4) + ".bat")) return false;
  }
  for (const std::string& name : description.directories)
    if (!makeDirectories(joinPath(directory, name))) return false;
  return true;
}

bool installUninstaller(const std::string& directory, const std::string& descriptionText, std::string* executable) {
  *executable = directory + "\\UlvaneUninstall.exe";
  if (!copyFileTo(builtFile("UlvaneUninstall.exe"), *executable)) return false;
  std::string work = freshDirectory("Ulvane description");
  std::string descriptionFile = work + "\\install.txt";
  if (!writeFile(descriptionFile, descriptionText)) return false;
  ProcessResult appended = runProcess("\"" + builtFile("append_uninstall_data.exe") + "\" \"" + *executable + "\" \"" +
                                      descriptionFile + "\"");
  // The description is needed only while the tool runs, so it goes before the result is judged,
  // whether the tool succeeded or not.
  removeTree(work);
  return appended.started && !appended.timedOut && appended.exitCode == 0;
}

bool installUninstallerWithData(const std::string& directory, const UninstallDescription& description,
                                std::string* executable) {
  *executable = directory + "\\UlvaneUninstall.exe";
  std::string image;
  if (!readFile(builtFile("UlvaneUninstall.exe"), &image)) return false;
  std::string block;
  // The block is encoded for the position where it will start, which is the image's size, so it
  // must follow the image directly with nothing in between.
  return encodeUninstallData(description, static_cast<uint32_t>(image.size()), block) &&
         writeFile(*executable, image + block);
}

UninstallerRun::~UninstallerRun() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 997);
    // TerminateProcess only begins the ending; the wait gives the process time to go and let go of
    // its image file before later cleanup.
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

// The variable is set in the test's own environment, which the child inherits because no
// environment block is passed, and it stays set after this call.
bool UninstallerRun::start(const std::string& executable, const std::string& temporaryDirectory,
                           const std::string& arguments) {
  // The child inherits TMP; its self-removal script goes there.
  SetEnvironmentVariableA("TMP", temporaryDirectory.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  std::string commandLine = "\"" + executable + "\"" + (arguments.empty() ? "" : " " + arguments);
  if (!CreateProcessA(executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup,
                      &info))
    return false;
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  return true;
}

// On a timeout the handle is kept and `exitCode` is untouched, so the call can be repeated. After
// a success `process_` is null: further calls return false, `processId` gives 0 and the destructor
// has nothing to end.
bool UninstallerRun::waitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, exitCode);
  // The handle must not outlive the process: the script deletes its image.
  CloseHandle(process_);
  process_ = nullptr;
  return true;
}

DWORD UninstallerRun::processId() const { return process_ ? GetProcessId(process_) : 0; }

bool createProgramGroup(const char* name) {
  std::string command = std::string("[CreateGroup(\"") + name + "\")]";
  // The command being accepted is not enough; the group's folder must exist as well.
  return programManagerExecute(command.c_str()) && isDirectory(programGroupFolder(name));
}

const char uninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ulvane";

bool createUninstallKey(const std::string& uninstaller) {
  // The empty suffix is the uninstall key itself, the only one that gets an UninstallString.
  const char* subkeys[] = {"", "\\A", "\\A\\A1", "\\A\\A1\\A11", "\\B"};
  for (const char* subkey : subkeys) {
    HKEY key = nullptr;
    std::string path = std::string(uninstallKeyPath) + subkey;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const char value[] = "Ulvane";
    // The size of a REG_SZ value includes its terminating null: sizeof counts it here, and the
    // command below adds one for it.
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    if (!*subkey) {
      std::string command = "\"" + uninstaller + "\"";
      RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>(command.size() + 1));
    }
    RegCloseKey(key);
  }
  // A key cannot exist without its parents, so finding the deepest one proves the whole chain
  // above it.
  return registryKeyExists((std::string(uninstallKeyPath) + "\\A\\A1\\A11").c_str());
}

bool registryKeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool removeUninstallParentKey() {
  const char parent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  // SHDeleteKeyA deletes subkeys too. Its result is not used, since the check below also accepts a
  // key that was already absent.
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, parent);
  return !registryKeyExists(parent);
}

std::string programsFolder(int csidl) {
  char folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, folder, csidl, FALSE)) return "";
  return folder;
}

// A missing directory counts as 0, just like an empty one, so `waitForSelfRemoval` also accepts a
// temporary directory that is gone.
size_t entryCount(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  do {
    if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

std::string flowFixture(const char* name) {
  std::string text;
  readFile(winPath(ULVANE_FLOW_FIXTURES) + "\\" + name, &text);
  return text;
}

std::string windowsTemporaryDirectory() {
  char windows[MAX_PATH];
  UINT n = GetSystemWindowsDirectoryA(windows, sizeof windows);
  // When the buffer is too small the function returns the size it needs, so both 0 and a value not
  // below the buffer's size mean there is no usable path.
  return n > 0 && n < sizeof windows ? std::string(windows) + "\\Temp" : "";
}

bool waitForSelfRemoval(const std::string& executable, const std::string& temporary, DWORD timeoutMs) {
  // Both conditions must hold in the same poll, because the script can still be there after it has
  // deleted the executable.
  return waitUntil(Deadline(timeoutMs), [&] { return !pathExists(executable) && entryCount(temporary) == 0; });
}

std::vector<std::string> treeBelow(const std::string& root, bool contents) {
  std::vector<std::string> entries;
  listTree(root, "", contents, &entries);
  // The order of FindNextFileA depends on the file system; sorting makes two listings comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool plantDirectoryLink(const std::string& link, const std::string& target) {
  std::string from = unixPathOf(target), to = unixPathOf(link);
  if (from.empty() || to.empty()) return false;
  // ln takes the existing target first and the new link second; the quotes keep paths with spaces
  // whole.
  std::string commandLine = "/bin/ln -s \"" + from + "\" \"" + to + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The exit code of ln is not read. Success is the link showing exactly the two attributes of
  // `linkAttributes`, so any additional attribute bit would make this time out.
  return waitUntil(Deadline(5000), [&] { return GetFileAttributesA(link.c_str()) == linkAttributes; });
}

}  // namespace flow_test
