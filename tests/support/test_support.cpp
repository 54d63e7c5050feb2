#include "test_support.h"

#include <ddeml.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#ifndef ULVANE_BIN_DIR
#error "ULVANE_BIN_DIR must name the directory of the built binaries"
#endif

namespace ulvane_test {

// Only a path that starts at the root gets the drive: "/a b/c" becomes "Z:\a b\c", while "a/b"
// becomes "a\b" and an empty path stays empty.
std::string winPath(const std::string& unixPath) {
  std::string path = unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path.size() && path[0] == '\\' ? "Z:" + path : path;
}

std::string builtFile(const char* name) { return winPath(ULVANE_BIN_DIR) + "\\" + name; }

bool writeFile(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty content skips the write; `written` then stays 0 and equals the size, so an empty file
  // counts as success.
  BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

bool readFile(const std::string& path, std::string* bytes) {
  // Sharing everything lets this open a file that another process still has open for writing, as
  // happens when a record or status file is polled.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  // Reached only after the open succeeded: on false the caller's string keeps what it held.
  bytes->clear();
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes->append(buffer, got);
  CloseHandle(f);
  return true;
}

bool pathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDirectory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  // The failure value has all bits set, the directory bit included, so it must be ruled out before
  // that bit is tested.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeDirectories(const std::string& path) {
  if (path.empty() || isDirectory(path)) return true;
  size_t cut = path.find_last_of('\\');
  // Parents are made first, down to the drive. For "C:\a\b" the cut is at 4 and "C:\a" is made
  // first; there the cut is at 2, which ends the recursion before "C:" is tried.
  if (cut != std::string::npos && cut > 2) {
    if (!makeDirectories(path.substr(0, cut))) return false;
  }
  // The second test accepts a directory that something else made between the check above and this
  // call.
  return CreateDirectoryA(path.c_str(), nullptr) || isDirectory(path);
}

bool copyFileTo(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE); }

bool removeTree(const std::string& path) {
  // A path that does not exist counts as removed; a plain file is simply deleted.
  if (!isDirectory(path)) return !pathExists(path) || DeleteFileA(path.c_str());
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Following these two entries would lead back into this directory and up into its parent.
      if (!strcmp(found.cFileName, ".") || !strcmp(found.cFileName, "..")) continue;
      // The result can be dropped here: an entry that stays behind makes the RemoveDirectoryA
      // below fail, since it takes empty directories only.
      removeTree(path + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    // The search keeps the directory open, so it has to end before the directory is removed.
    FindClose(search);
  }
  return RemoveDirectoryA(path.c_str());
}

std::string freshDirectory(const std::string& stem) {
  // The tick count only spreads the starting numbers; taken names are stepped over. With stem "a
  // b" and a count of 1234567 the first try is "C:\a b 34567", the next "C:\a b 34568". A
  // directory that cannot be made ends the search with an empty string.
  for (unsigned n = GetTickCount() % 100000;; ++n) {
    std::string dir = "C:\\" + stem + " " + std::to_string(n);
    if (pathExists(dir)) continue;
    if (makeDirectories(dir)) return dir;
    return "";
  }
}

bool waitUntil(const Deadline& deadline, const std::function<bool()>& condition) {
  for (;;) {
    // Read before the test: a test begun after the deadline is the last.
    bool late = deadline.passed();
    // The condition is tested at least once, even with a deadline of 0 ms, and a true result
    // counts even when the time is up.
    if (condition()) return true;
    if (late) return false;
    Sleep(20);
  }
}

namespace {

// The message table entry of `code` in `module`, straight from its resource,
// in the ANSI code page; false when the module has none for it.
bool messageTableText(HMODULE module, DWORD code, std::string* text) {
  // The table is the resource with id 1. Its memory belongs to the loaded module, so nothing is
  // freed here and the pointers hold as long as the module stays loaded.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_MESSAGETABLE));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!data) return false;
  const MESSAGE_RESOURCE_DATA* table = reinterpret_cast<const MESSAGE_RESOURCE_DATA*>(data);
  for (DWORD b = 0; b < table->NumberOfBlocks; ++b) {
    const MESSAGE_RESOURCE_BLOCK& block = table->Blocks[b];
    // A block covers an unbroken range of ids, both ends included.
    if (code < block.LowId || code > block.HighId) continue;
    const BYTE* at = data + block.OffsetToEntries;
    // Entries differ in length, so the one wanted is found by stepping over those before it: with
    // LowId 2 and code 5, three entries are skipped.
    for (DWORD id = block.LowId; id < code; ++id) at += reinterpret_cast<const MESSAGE_RESOURCE_ENTRY*>(at)->Length;
    const MESSAGE_RESOURCE_ENTRY* entry = reinterpret_cast<const MESSAGE_RESOURCE_ENTRY*>(at);
    // Length counts the entry's own header too. The header takes 4 bytes, so a Length of 24 leaves
    // 20 bytes of text, or 10 UTF-16 units.
    size_t bytes = entry->Length - offsetof(MESSAGE_RESOURCE_ENTRY, Text);
    if (entry->Flags & 1) {  // MESSAGE_RESOURCE_UNICODE
      std::wstring wide(reinterpret_cast<const wchar_t*>(entry->Text), bytes / sizeof(wchar_t));
      // The stored text may be padded with NULs; it is cut at the first one.
      wide.resize(wcslen(wide.c_str()));
      // The first call only measures. An empty text gives 0, and the second call is then skipped.
      int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
      text->assign(static_cast<size_t>(n), '\0');
      if (n) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &(*text)[0], n, nullptr, nullptr);
    } else {
      std::string narrow(reinterpret_cast<const char*>(entry->Text), bytes);
      // Going through c_str() cuts the NUL padding here as well.
      text->assign(narrow.c_str());
    }
    return true;
  }
  return false;
}

// A table text as the system gives it out: a line feed stored alone (Wine's
// tables store them so) comes out as CR LF; the escapes are resolved even
// when the inserts are left as they stand: %0 ends it, %n, %r and %t are a
// line end, a CR and a tab, and %%, %. and %! are the character; %1 to %99
// stay.
std::string withEscapesResolved(const std::string& raw) {
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
    // Only a line feed without a CR before it is widened: "a\nb" becomes "a\r\nb", while "a\r\nb"
    // comes out unchanged.
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) {
      text += "\r\n";
      continue;
    }
    // A '%' that ends the text is kept. For an insert such as %12 only the '%' is copied here, and
    // the digits follow as plain characters in the next rounds.
    if (raw[i] != '%' || next == '\0' || (next >= '1' && next <= '9')) {
      text += raw[i];
      continue;
    }
    // Steps over the character after the '%', so that it is not read again: "%%n" gives "%n", not
    // a line end.
    ++i;
    if (next == '0') break;
    if (next == 'n') text += "\r\n";
    else if (next == 'r') text += '\r';
    else if (next == 't') text += '\t';
    else text += next;
  }
  return text;
}

}  // namespace

std::string systemText(DWORD code) {
  // Where FormatMessageA's system texts live: kernelbase from Windows 7 on
  // (and in Wine), kernel32 before.
  for (const char* name : {"kernelbase.dll", "kernel32.dll"}) {
    // This neither loads the module nor adds a reference, so there is nothing to release; a module
    // that is not loaded is passed over.
    HMODULE module = GetModuleHandleA(name);
    std::string raw;
    if (module && messageTableText(module, code, &raw)) return withEscapesResolved(raw);
  }
  return "Unknown Error";
}

namespace {

// What one drainPipe thread works on. It lives on runProcess's stack, and each of the two threads
// has a pipe and a string of its own, so no lock is needed.
struct PipeReader {
  HANDLE pipe;
  std::string* sink;
};

// Reads until ReadFile fails, which happens once the last write handle of the pipe is closed. One
// thread for each pipe keeps a child from blocking on a full stderr while only stdout is being
// read, or the other way round.
DWORD WINAPI drainPipe(LPVOID parameter) {
  PipeReader* reader = static_cast<PipeReader*>(parameter);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) reader->sink->append(buffer, got);
  return 0;
}

}  // namespace

namespace {

// `input` (null: NUL) as standard input, whole: it fits the pipe's buffer.
ProcessResult runWithStandardInput(const std::string& commandLine, const std::string& currentDirectory,
                                   const std::string* input, DWORD timeoutMs) {
  ProcessResult result;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &sa, 0)) return result;
  if (!CreatePipe(&errRead, &errWrite, &sa, 0)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return result;
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (input) {
    HANDLE inWrite = nullptr;
    if (CreatePipe(&nul, &inWrite, &sa, 64 * 1024)) {
      SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
      DWORD written = 0;
      WriteFile(inWrite, input->data(), static_cast<DWORD>(input->size()), &written, nullptr);
      CloseHandle(inWrite);
    }
  } else {
    nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  }

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nul;
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi = {};
  std::string writable = commandLine;
  result.started = CreateProcessA(nullptr, &writable[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &si, &pi);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);

  PipeReader outReader = {outRead, &result.out}, errReader = {errRead, &result.err};
  HANDLE threads[2] = {CreateThread(nullptr, 0, drainPipe, &outReader, 0, nullptr),
                       CreateThread(nullptr, 0, drainPipe, &errReader, 0, nullptr)};
  if (result.started) {
    result.processId = pi.dwProcessId;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
      result.timedOut = true;
      TerminateProcess(pi.hProcess, 999);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Grandchildren may hold the pipes open; do not wait on them for ever.
  WaitForMultipleObjects(2, threads, TRUE, 5000);
  CloseHandle(outRead);
  CloseHandle(errRead);
  WaitForMultipleObjects(2, threads, TRUE, 1000);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  return result;
}

}  // namespace

ProcessResult runProcess(const std::string& commandLine, const std::string& currentDirectory, DWORD timeoutMs) {
  return runWithStandardInput(commandLine, currentDirectory, nullptr, timeoutMs);
}

ProcessResult runProcessWithInput(const std::string& commandLine, const std::string& currentDirectory,
                                  const std::string& input, DWORD timeoutMs) {
  return runWithStandardInput(commandLine, currentDirectory, &input, timeoutMs);
}

std::string winePrefix() {
  char path[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableA("WINEPREFIX", path, sizeof path);
  // A variable that is not set gives 0, and one too long for the buffer gives the size it needs.
  // With 260 bytes, a value of 300 characters gives 301 and counts as no prefix.
  return n && n < sizeof path ? path : "";
}

int runUnixScript(const std::string& unixBase, const std::string& script, DWORD timeoutMs) {
  // The script's status comes back in a file of its own, made whole by the
  // move, so that a status half written is never read.
  const std::string shell = unixBase + ".sh", status = unixBase + ".status";
  // A status left by an earlier run would be taken for this one's at the first poll.
  DeleteFileA(winPath(status).c_str());
  // Quoted for the shell and for the command line: the path may hold blanks.
  if (!writeFile(winPath(shell), "(\n" + script + "\n)\necho $? > '" + status + ".part' && mv '" + status +
                                     ".part' '" + status + "'\n"))
    return -1;
  // The shell gets the Linux path as it stands; only the file calls of this program need winPath.
  std::string commandLine = "/bin/sh \"" + shell + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  int exitStatus = -1;
  if (CreateProcessA("/bin/sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // The handles are not needed any further: the end of the script and its status are learnt from
    // the status file alone.
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string text;
    // The read fails until the move has put the file in place, so the first success has the whole
    // status: "3\n" gives 3.
    if (waitUntil(Deadline(timeoutMs), [&] { return readFile(winPath(status), &text); }))
      exitStatus = atoi(text.c_str());
  }
  DeleteFileA(winPath(status).c_str());
  DeleteFileA(winPath(shell).c_str());
  return exitStatus;
}

std::vector<DWORD> childProcessIds(DWORD parentId) {
  std::vector<DWORD> children;
  // This is a picture of one moment: a child started after it is not in the list.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry = {};
  // Process32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  // An entry that names itself as its parent is left out, so a process is never listed as its own
  // child.
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == parentId && entry.th32ProcessID != parentId) children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

// The 32-bit layouts: the process environment block's parameters at 0x10,
// their command line (a counted UTF-16 string) at 0x40.
std::string processCommandLine(DWORD processId) {
  // The query fills this by position, so the order and size of the fields must stay, though only
  // environmentBlock is read.
  struct BasicInformation {
    LONG exitStatus;
    void* environmentBlock;
    ULONG_PTR affinity;
    LONG priority;
    ULONG_PTR processId;
    ULONG_PTR parentId;
  };
  typedef LONG(WINAPI * QueryProcess)(HANDLE, int, void*, ULONG, ULONG*);
  QueryProcess query =
      reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                                             "NtQueryInformationProcess")));
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!query || !process) {
    if (process) CloseHandle(process);
    return "";
  }
  std::string text;
  BasicInformation basic = {};
  ULONG got = 0;
  char* parameters = nullptr;
  struct {
    USHORT length;
    USHORT maximum;
    wchar_t* buffer;
  } line = {};
  // Each address found here is valid only in the other process, so each step is a
  // ReadProcessMemory: block to parameters, parameters to the counted string. The first step that
  // fails ends the chain and leaves the text empty.
  if (query(process, 0, &basic, sizeof basic, &got) == 0 &&
      ReadProcessMemory(process, static_cast<char*>(basic.environmentBlock) + 0x10, &parameters, sizeof parameters,
                        nullptr) &&
      ReadProcessMemory(process, parameters + 0x40, &line, sizeof line, nullptr) && line.length > 0) {
    // The length is in bytes: 26 bytes are 13 characters.
    std::wstring wide(line.length / 2, L'\0');
    // A process that has only just started may not have its text there yet.
    if (ReadProcessMemory(process, line.buffer, &wide[0], line.length, nullptr) && wide[0] != L'\0') {
      int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
      text.assign(n > 0 ? n : 0, '\0');
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    }
  }
  CloseHandle(process);
  return text;
}

bool suspendThreadsOf(DWORD processId, bool suspend) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  bool all = true;
  int found = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    ++found;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    all = all && thread && (suspend ? SuspendThread(thread) : ResumeThread(thread)) != static_cast<DWORD>(-1);
    if (thread) CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return all && found > 0;
}


bool processAlive(DWORD processId) {
  HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (!p) return false;
  // An ended process can still be opened while someone holds a handle to it, so opening it proves
  // nothing. A wait of 0 ms that times out shows that it still runs.
  bool alive = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return alive;
}

bool waitForProcessExit(DWORD processId, DWORD timeoutMs, DWORD* exitCode) {
  HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  // A process that cannot be opened counts as ended; `exitCode` is then left as the caller set it.
  if (!p) return true;
  bool ended = WaitForSingleObject(p, timeoutMs) == WAIT_OBJECT_0;
  if (ended && exitCode) GetExitCodeProcess(p, exitCode);
  CloseHandle(p);
  return ended;
}

void killProcess(DWORD processId) {
  HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
  if (!p) return;
  TerminateProcess(p, 998);
  // Waits until the process is really gone, at most 5 seconds, so that a caller can go on to check
  // for it or delete its files.
  WaitForSingleObject(p, 5000);
  CloseHandle(p);
}

namespace {

// Holds the manager and, when a name is given, one service for the length of a scope. If either
// open fails `service` stays null, so callers need to test only that. The destructor closes both
// handles, so a copy would close them twice.
struct ServiceHandles {
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
  ServiceHandles(const char* name, DWORD access) {
    manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager && name) service = OpenServiceA(manager, name, access);
  }
  ~ServiceHandles() {
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
  }
};

}  // namespace

DWORD acceptedControlsHere() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Major version 6 is Vista. Version 5.1 therefore gives 5, and 6.0 or 10.0 gives 0x105.
  return version.dwMajorVersion >= 6 ? acceptsStopShutdownPreshutdown : acceptsStopShutdown;
}

bool setWindowsVersionFor(const char* exeName, const char* version) {
  std::string keyPath = std::string("Software\\Wine\\AppDefaults\\") + exeName;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size of a registry string includes its terminating NUL: "win10" is stored as 6 bytes.
  bool set = RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                            static_cast<DWORD>(strlen(version) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

bool createService(const char* name, const std::string& quotedBinaryPath, DWORD startType) {
  ServiceHandles h(nullptr, 0);
  if (!h.manager) return false;
  // The name serves as the display name too. The binary path must come with its quotes, since
  // blanks in an unquoted path would be ambiguous.
  SC_HANDLE s = CreateServiceA(h.manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, startType,
                               SERVICE_ERROR_IGNORE, quotedBinaryPath.c_str(), nullptr, nullptr, nullptr, nullptr,
                               nullptr);
  if (!s) return false;
  // Closes the handle only; the service stays registered until deleteService.
  CloseServiceHandle(s);
  return true;
}

bool deleteService(const char* name) {
  ServiceHandles h(name, DELETE);
  // This marks the service for deletion. It disappears once it has stopped and the last handle to
  // it is closed, so the name may stay taken for a while.
  return h.service && DeleteService(h.service);
}

bool startService(const char* name) {
  ServiceHandles h(name, SERVICE_START);
  // Success means that the start was accepted, not that the service is running;
  // waitForServiceState tells that.
  return h.service && StartServiceA(h.service, 0, nullptr);
}

bool controlService(const char* name, DWORD control, SERVICE_STATUS* status, DWORD* error) {
  ServiceHandles h(name, SERVICE_ALL_ACCESS);
  SERVICE_STATUS local = {};
  bool ok = h.service && ControlService(h.service, control, status ? status : &local);
  // The error is read while `h` is still open, because closing its handles on return could change
  // it. It may also come from opening the manager or the service.
  if (error) *error = ok ? 0 : GetLastError();
  return ok;
}

bool queryService(const char* name, SERVICE_STATUS* status, DWORD* processId) {
  ServiceHandles h(name, SERVICE_QUERY_STATUS);
  if (!h.service) return false;
  // The extended query is used for the process id, which SERVICE_STATUS has no field for; the
  // others are copied over one by one. On failure the caller's status is not touched.
  SERVICE_STATUS_PROCESS full = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(h.service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&full), sizeof full, &needed))
    return false;
  status->dwServiceType = full.dwServiceType;
  status->dwCurrentState = full.dwCurrentState;
  status->dwControlsAccepted = full.dwControlsAccepted;
  status->dwWin32ExitCode = full.dwWin32ExitCode;
  status->dwServiceSpecificExitCode = full.dwServiceSpecificExitCode;
  status->dwCheckPoint = full.dwCheckPoint;
  status->dwWaitHint = full.dwWaitHint;
  if (processId) *processId = full.dwProcessId;
  return true;
}

bool waitForServiceState(const char* name, DWORD state, DWORD timeoutMs, SERVICE_STATUS* last) {
  return waitUntil(Deadline(timeoutMs), [&] {
    SERVICE_STATUS status = {};
    bool ok = queryService(name, &status);
    // Filled at each poll, so after a time-out the caller has the last state seen. It is all zero
    // when the service could not be queried.
    if (last) *last = status;
    return ok && status.dwCurrentState == state;
  });
}

StandIn::StandIn(const std::string& directory, const char* exeName)
    : dir_(directory), exe_(directory + "\\" + exeName) {
  copyFileTo(builtFile("stand_in_server.exe"), exe_);
}

bool StandIn::setBehaviour(const std::string& lines) { return writeFile(dir_ + "\\stand_in.behaviour", lines); }

std::vector<std::string> StandIn::record() const {
  std::string text;
  std::vector<std::string> lines;
  if (!readFile(dir_ + "\\stand_in.record", &text)) return lines;
  // Only lines that end in a line feed are taken. From "started\npid=12" comes just "started": the
  // rest may still be in the middle of being written, and a later call picks it up whole.
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

bool StandIn::waitFor(const std::string& prefix, DWORD timeoutMs, std::string* rest) const {
  // The whole record is read again at each poll and the first match wins. Lines from before the
  // call count too, so waiting for a second start needs clearRecord first.
  return waitUntil(Deadline(timeoutMs), [&] {
    for (const std::string& line : record()) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        if (rest) *rest = line.substr(prefix.size());
        return true;
      }
    }
    return false;
  });
}

std::string StandIn::stdinBytes() const {
  // Each byte has a line of its own with two hex digits: "stdin=41" is 8 characters long and adds
  // 'A'. Lines of another length are skipped.
  std::string bytes;
  for (const std::string& line : record())
    if (line.compare(0, 6, "stdin=") == 0 && line.size() == 8)
      bytes += static_cast<char>(strtoul(line.substr(6).c_str(), nullptr, 16));
  return bytes;
}

namespace {

// The values of every "key=" line, in order.
std::vector<std::string> valuesOf(const std::vector<std::string>& record, const std::string& key) {
  // The '=' must follow the key directly: with key "env", "env=A=b" gives "A=b", "env=" gives an
  // empty value, and "envx=1" does not match.
  std::vector<std::string> values;
  for (const std::string& line : record)
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
      values.push_back(line.substr(key.size() + 1));
  return values;
}

}  // namespace

std::vector<std::string> StandIn::environment() const { return valuesOf(record(), "env"); }

std::vector<std::string> StandIn::arguments() const { return valuesOf(record(), "argv"); }

std::string StandIn::value(const std::string& key) const {
  std::vector<std::string> values = valuesOf(record(), key);
  // A missing key and a key with an empty value both give an empty string.
  return values.empty() ? "" : values.back();
}

HANDLE StandIn::openProcess(DWORD timeoutMs) const {
  std::string pid;
  // The pid line gets up to a second of its own, so the call can take that much longer than
  // `timeoutMs`.
  if (!waitFor("started", timeoutMs) || !waitFor("pid=", 1000, &pid)) return nullptr;
  return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, strtoul(pid.c_str(), nullptr, 10));
}

bool StandIn::clearRecord() {
  std::string path = dir_ + "\\stand_in.record";
  return !pathExists(path) || DeleteFileA(path.c_str());
}

bool waitForWindow(const char* caption, DWORD timeoutMs, HWND* window) {
  return waitUntil(Deadline(timeoutMs), [&] {
    // The window may be of any class, but its caption must match as a whole. `window` is written
    // only on success.
    HWND found = FindWindowA(nullptr, caption);
    // A box is usable once its buttons exist.
    if (!found || !FindWindowExA(found, nullptr, "Button", nullptr)) return false;
    *window = found;
    return true;
  });
}

std::string messageBoxText(HWND box) {
  HWND label = nullptr;
  // Passing the last label makes the search go on after it. Labels without text, such as the one
  // that holds the icon, are passed over.
  while ((label = FindWindowExA(box, label, "Static", nullptr))) {
    char text[2048] = {};
    GetWindowTextA(label, text, sizeof text);
    if (text[0]) return text;
  }
  return "";
}

bool pressButton(HWND box, const char* buttonText) {
  // The text must match with its ampersand: "&Yes" finds the button, "Yes" does not.
  HWND button = FindWindowExA(box, nullptr, "Button", buttonText);
  if (!button) return false;
  // Being sent and not posted, the click has been handled by the time this returns.
  SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

bool answerMessageBox(const char* caption, const char* buttonText, DWORD timeoutMs, std::string* text) {
  HWND box = nullptr;
  if (!waitForWindow(caption, timeoutMs, &box)) return false;
  // The buttons come with the box, its text a moment later (as the dialog
  // initialises): a box read too soon would seem to say nothing.
  if (text) waitUntil(Deadline(2000), [&] { return !(*text = messageBoxText(box)).empty(); });
  // The button is pressed even when no text turned up within the 2 seconds, so the box does not
  // stay open; `text` is then empty.
  return pressButton(box, buttonText);
}

bool stopDdeKeeper(DWORD timeoutMs) {
  HWND keeper = FindWindowA("UlvaneTestKeeper", nullptr);
  if (!keeper) return true;
  DWORD processId = 0;
  // The process id has to be fetched before the close, as the window may be gone right after it.
  GetWindowThreadProcessId(keeper, &processId);
  // Posted so that a busy keeper cannot block this call; the time limit applies to the wait below.
  PostMessageA(keeper, WM_CLOSE, 0, 0);
  return waitForProcessExit(processId, timeoutMs);
}

bool programManagerExecute(const char* command) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  // The one string serves as both the service and the topic of the conversation.
  HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  HCONV conversation = DdeConnect(instance, name, name, nullptr);
  bool accepted = false;
  if (conversation) {
    // The command is sent with its terminating NUL and waits up to 5 seconds for the answer; a
    // null result means that it was refused or timed out.
    accepted = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command)),
                                    static_cast<DWORD>(strlen(command) + 1), conversation, nullptr, CF_TEXT,
                                    XTYP_EXECUTE, 5000, nullptr) != nullptr;
    DdeDisconnect(conversation);
  }
  // The string handle belongs to this DDE instance, so it is freed before the instance is closed.
  DdeFreeStringHandle(instance, name);
  DdeUninitialize(instance);
  return accepted;
}

std::string programGroupFolder(const char* name) {
  char programs[MAX_PATH] = {};
  // FALSE keeps the call from creating the folder. Whether the group's own folder exists is left
  // to the caller to check.
  if (!SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE)) return "";
  return std::string(programs) + "\\" + name;
}

}  // namespace ulvane_test
