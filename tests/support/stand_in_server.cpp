// A stand-in for the Java server manager. The service host starts it as its
// "javaexe"; it records what it was given beside its own executable
// (stand_in.record) and behaves as stand_in.behaviour, also beside it, asks.
// It cannot use the test's environment: under the SCM it is a grandchild of
// services.exe.
//
// Behaviour file, one "key=value" per line (all optional):
//   stdin=obey|ignore      obey (default): exit after reading the stop byte "x"
//   stop-delay-ms=N        wait N ms after the stop byte before exiting
//   stop-when=FILE         after the stop byte, wait until FILE exists beside
//                          it (then stop-delay-ms) before exiting: a test holds
//                          the stop for as long as it needs, however busy the
//                          machine
//   lifetime-ms=N          exit on its own N ms after starting (0: at once)
//   exit-when=FILE         exit on its own once FILE exists beside it
//   exit-code=N            the exit code it ends with (default 0)
//   stdout=TEXT            a line written to standard output at start
//   stderr=TEXT            a line written to standard error at start
//   print-bytes=N          then N bytes of numbered 100-byte lines ("out
//                          00000000 ...\r\n") on standard output, in writes of
//                          8 KiB, as a chatty server's console does
//   print-to=FILE          those bytes go to FILE beside it instead
//   print-when=FILE        wait until FILE exists beside it before printing them
//   last-print-bytes=N     N bytes of the same numbered lines on standard
//                          output as its very last act, just before it exits
//                          (on the stop byte or at the end of its lifetime)
//   load-shim=FILE         load FILE from the first element of the
//                          -Djava.library.path on its command line and call the
//                          native method, as the JVM would
//   stdout-security=1      record the security descriptor of its standard
//                          output (the DACL, as the handle it was given reads it)
//   spawn-grandchild=1     start a copy of itself that only sleeps
//   spawn-grandchild=inheriting  the same, inheriting its standard handles
//   spawn-grandchild=printing    the same, inheriting its standard handles,
//                          and writing "grandchild NNNNNNNN\r\n" to its
//                          standard output every millisecond, as a server
//                          that prints to the console it inherited
//   spawn-grandchild=flooding    the same, writing such lines without pause,
//                          8 KiB at a time, as fast as the pipe takes them
//   flood-when=FILE        the flooding grandchild waits until FILE exists
//                          beside it before it begins (recording "flooding")
//
// Record file, one line each, appended and flushed as it happens:
//   pid=N, cmdline=..., argv=ARG (each, as its C runtime split the command
//   line, the program name first), cwd=..., env=ENTRY (each, in block order), env-end,
//   print-waits (before waiting for print-when's file),
//   printed=N ms=T failed=F (after print-bytes or last-print-bytes: every write
//   returned), started,
//   stdin=HH (each byte, hex), stdin-eof, native=N, grandchild=PID, exit=N,
//   stdout-security=HEX (self-relative descriptor) or stdout-security=error N,
//   and with it token-user=HEX (the SID of its token's user, the host's)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ownDirectory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  char* slash = strrchr(path, '\\');
  if (slash) slash[1] = '\0';
  return path;
}

const std::string& directory() {
  static const std::string dir = ownDirectory();
  return dir;
}

CRITICAL_SECTION recordLock;

void record(const std::string& line) {
  EnterCriticalSection(&recordLock);
  std::string path = directory() + "stand_in.record";
  HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
  }
  LeaveCriticalSection(&recordLock);
}

std::string behaviour(const char* key) {
  std::string path = directory() + "stand_in.behaviour";
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return "";
  char line[4096];
  std::string value;
  size_t keyLength = strlen(key);
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, key, keyLength) == 0 && line[keyLength] == '=') {
      value = line + keyLength + 1;
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    }
  }
  fclose(f);
  return value;
}

int exitCode() {
  std::string v = behaviour("exit-code");
  return v.empty() ? 0 : atoi(v.c_str());
}

void printBytes(unsigned long long total, const std::string& toFile);

[[noreturn]] void finish() {
  std::string last = behaviour("last-print-bytes");
  if (!last.empty()) printBytes(strtoull(last.c_str(), nullptr, 10), "");
  int code = exitCode();
  record("exit=" + std::to_string(code));
  ExitProcess(static_cast<UINT>(code));
}

DWORD WINAPI lifetimeThread(LPVOID parameter) {
  Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)));
  finish();
}

void waitForFile(const std::string& name) {
  while (GetFileAttributesA((directory() + name).c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
}

DWORD WINAPI exitWhenThread(LPVOID) {
  waitForFile(behaviour("exit-when"));
  finish();
}

// The first element of -Djava.library.path="A;B" is where the JVM looks first.
std::string firstLibraryPathElement(const char* commandLine) {
  const char* p = strstr(commandLine, "-Djava.library.path=");
  if (!p) return "";
  p += strlen("-Djava.library.path=");
  if (*p == '"') ++p;
  std::string element;
  while (*p && *p != ';' && *p != '"') element += *p++;
  return element;
}

void loadShim(const std::string& fileName) {
  std::string dir = firstLibraryPathElement(GetCommandLineA());
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  HMODULE module = LoadLibraryA((dir + fileName).c_str());
  if (!module) {
    record("native=load-failed " + std::to_string(GetLastError()));
    return;
  }
  typedef long(__stdcall * NativeMethod)(void*, void*);
  // Under the name the JVM of this flavour looks for.
#ifdef _WIN64
  const char* name = "Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler";
#else
  const char* name = "_Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler@8";
#endif
  NativeMethod method = reinterpret_cast<NativeMethod>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!method) {
    record("native=no-export");
    return;
  }
  record("native=" + std::to_string(method(nullptr, nullptr)));
}

void spawnGrandchild(bool inheriting, bool printing, const std::string& how) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = std::string("\"") + self + "\" --grandchild" + (printing ? " " + how : "");
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string writable = commandLine;
  if (CreateProcessA(self, &writable[0], nullptr, nullptr, inheriting, 0, nullptr, nullptr, &si, &pi)) {
    record("grandchild=" + std::to_string(pi.dwProcessId));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    record("grandchild=failed " + std::to_string(GetLastError()));
  }
}

// Numbered lines, so that a test sees that none was cut or lost in between.
void printBytes(unsigned long long total, const std::string& toFile) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!toFile.empty())
    out = CreateFileA((directory() + toFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  const size_t lineBytes = 100, chunkLines = 82;
  // Each line's letters depend only on its number modulo 26: the 26 forms are
  // made once, so that making the bytes costs little beside writing them.
  static char forms[26][lineBytes];
  for (size_t form = 0; form < 26; ++form) {
    memcpy(forms[form], "out 00000000 ", 13);
    for (size_t j = 13; j < lineBytes - 2; ++j) forms[form][j] = static_cast<char>('a' + (form + j) % 26);
    memcpy(forms[form] + lineBytes - 2, "\r\n", 2);
  }
  std::string chunk;
  unsigned long long line = 0, done = 0, failed = 0;
  DWORD t0 = GetTickCount();
  while (done < total) {
    chunk.clear();
    for (size_t i = 0; i < chunkLines; ++i, ++line) {
      chunk.append(forms[line % 26], lineBytes);
      char* number = &chunk[chunk.size() - lineBytes + 4];
      unsigned long long rest = line;
      for (int digit = 7; digit >= 0; --digit, rest /= 10) number[digit] = static_cast<char>('0' + rest % 10);
    }
    size_t length = static_cast<size_t>(std::min<unsigned long long>(chunk.size(), total - done));
    DWORD written = 0;
    if (!WriteFile(out, chunk.data(), static_cast<DWORD>(length), &written, nullptr)) ++failed;
    done += length;
  }
  DWORD elapsed = GetTickCount() - t0;
  if (!toFile.empty() && out != INVALID_HANDLE_VALUE) CloseHandle(out);
  record("printed=" + std::to_string(done) + " ms=" + std::to_string(elapsed) + " failed=" + std::to_string(failed));
}

// A line a millisecond, whether or not anybody reads: once the pipe has
// broken (its reader is gone) it only waits to be ended. Paced by the
// performance counter, not by Sleep, whose least wait is often longer than
// that: the pipe must never stay quiet for more than a moment.
[[noreturn]] void printForGood() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  LARGE_INTEGER frequency, now, next;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&next);
  for (unsigned long line = 0;; ++line) {
    char text[32];
    int length = snprintf(text, sizeof text, "grandchild %08lu\r\n", line);
    DWORD written = 0;
    if (!WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr)) Sleep(INFINITE);
    next.QuadPart += frequency.QuadPart / 1000;
    do {
      SwitchToThread();
      QueryPerformanceCounter(&now);
    } while (now.QuadPart < next.QuadPart);
  }
}

// Whole lines, 8 KiB at a time, without pause, from four threads: the pipe
// always holds more than a reader takes at once.
char floodChunk[8192];
const char floodLine[] = "grandchild flooding the pipe .............................................\r\n";
const size_t floodLines = sizeof floodChunk / (sizeof floodLine - 1);

DWORD WINAPI floodThread(LPVOID) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  for (;;) {
    DWORD written = 0;
    if (!WriteFile(out, floodChunk, static_cast<DWORD>(floodLines * (sizeof floodLine - 1)), &written, nullptr))
      Sleep(INFINITE);
  }
}

[[noreturn]] void floodForGood() {
  std::string gate = behaviour("flood-when");
  if (!gate.empty()) {
    waitForFile(gate);
    record("flooding");
  }
  for (size_t i = 0; i < floodLines; ++i)
    memcpy(floodChunk + i * (sizeof floodLine - 1), floodLine, sizeof floodLine - 1);
  for (int thread = 0; thread < 3; ++thread) CreateThread(nullptr, 0, floodThread, nullptr, 0, nullptr);
  floodThread(nullptr);
  for (;;) Sleep(INFINITE);
}

std::string hexOf(const void* bytes, DWORD length) {
  std::string hex;
  char digits[3];
  for (DWORD i = 0; i < length; ++i) {
    snprintf(digits, sizeof digits, "%02x", static_cast<const unsigned char*>(bytes)[i]);
    hex += digits;
  }
  return hex;
}

void recordStandardOutputSecurity() {
  HANDLE token = nullptr;
  DWORD user[128];
  DWORD needed = 0;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
      GetTokenInformation(token, TokenUser, user, sizeof user, &needed)) {
    PSID sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    record("token-user=" + hexOf(sid, GetLengthSid(sid)));
  }
  if (token) CloseHandle(token);
  unsigned char descriptor[4096];
  if (!GetKernelObjectSecurity(GetStdHandle(STD_OUTPUT_HANDLE), DACL_SECURITY_INFORMATION, descriptor,
                               sizeof descriptor, &needed)) {
    record("stdout-security=error " + std::to_string(GetLastError()));
    return;
  }
  record("stdout-security=" + hexOf(descriptor, std::min<DWORD>(GetSecurityDescriptorLength(descriptor),
                                                                 sizeof descriptor)));
}

void recordStart(int argc, char** argv) {
  record("pid=" + std::to_string(GetCurrentProcessId()));
  record(std::string("cmdline=") + GetCommandLineA());
  for (int i = 0; i < argc; ++i) record(std::string("argv=") + argv[i]);
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof cwd, cwd);
  record(std::string("cwd=") + cwd);
  char* block = GetEnvironmentStringsA();
  for (const char* entry = block; entry && *entry; entry += strlen(entry) + 1) record(std::string("env=") + entry);
  if (block) FreeEnvironmentStringsA(block);
  record("env-end");
}

}  // namespace

int main(int argc, char** argv) {
  InitializeCriticalSection(&recordLock);
  if (argc > 1 && strcmp(argv[1], "--grandchild") == 0) {
    if (argc > 2 && strcmp(argv[2], "printing") == 0) printForGood();
    if (argc > 2 && strcmp(argv[2], "flooding") == 0) floodForGood();
    for (;;) Sleep(INFINITE);
  }
  recordStart(argc, argv);

  std::string out = behaviour("stdout"), err = behaviour("stderr");
  if (!out.empty()) {
    printf("%s\n", out.c_str());
    fflush(stdout);
  }
  if (!err.empty()) {
    fprintf(stderr, "%s\n", err.c_str());
    fflush(stderr);
  }
  if (behaviour("stdout-security") == "1") recordStandardOutputSecurity();
  std::string print = behaviour("print-bytes");
  std::string printGate = behaviour("print-when");
  if (!print.empty() && !printGate.empty()) {
    record("print-waits");
    while (GetFileAttributesA((directory() + printGate).c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  }
  if (!print.empty()) printBytes(strtoull(print.c_str(), nullptr, 10), behaviour("print-to"));
  std::string shim = behaviour("load-shim");
  if (!shim.empty()) loadShim(shim);
  std::string grandchild = behaviour("spawn-grandchild");
  if (grandchild == "1" || grandchild == "inheriting" || grandchild == "printing" || grandchild == "flooding")
    spawnGrandchild(grandchild != "1", grandchild == "printing" || grandchild == "flooding", grandchild);

  record("started");
  if (!behaviour("exit-when").empty()) CreateThread(nullptr, 0, exitWhenThread, nullptr, 0, nullptr);
  std::string lifetime = behaviour("lifetime-ms");
  if (!lifetime.empty()) {
    DWORD ms = static_cast<DWORD>(strtoul(lifetime.c_str(), nullptr, 10));
    if (ms == 0) finish();
    CreateThread(nullptr, 0, lifetimeThread, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(ms)), 0, nullptr);
  }

  bool obey = behaviour("stdin") != "ignore";
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    unsigned char byte = 0;
    DWORD got = 0;
    if (!ReadFile(in, &byte, 1, &got, nullptr) || got == 0) {
      // The host keeps its copy of the write end open, so this is rare; with no
      // stdin at all, wait to be stopped some other way.
      record("stdin-eof");
      for (;;) Sleep(INFINITE);
    }
    char hex[8];
    snprintf(hex, sizeof hex, "%02x", byte);
    record(std::string("stdin=") + hex);
    if (obey && byte == 'x') {
      std::string gate = behaviour("stop-when");
      if (!gate.empty())
        while (GetFileAttributesA((directory() + gate).c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
      std::string delay = behaviour("stop-delay-ms");
      if (!delay.empty()) Sleep(static_cast<DWORD>(strtoul(delay.c_str(), nullptr, 10)));
      finish();
    }
  }
}
