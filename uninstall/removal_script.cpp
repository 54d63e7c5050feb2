// The self-removal script's names and text: the temporary-name rule, the
// script path, and what the script says.
#include <cstring>

#include "removal_script.h"

unsigned temporaryNameCounter = 2;

// The script polls with a pause because a plain retry loop keeps a core busy
// for as long as the uninstaller's last message box stays open, and it gives up
// because an executable that can never be deleted (read-only, access denied)
// would keep a hidden process alive for ever. One try a second keeps the
// removal prompt once the uninstaller ends; ten minutes is ample for a user to
// close the final box. After giving up the script still tries the directory
// (harmless: it is not empty) and deletes itself.
//
// Only what the command interpreter of Windows NT 4 and 2000 offers is used,
// and nothing that needs command extensions: the pause is "ping -n N
// 127.0.0.1", which waits about N-1 seconds between its echoes ("timeout" is
// missing there and returns at once when input is redirected; "sleep" and
// "choice" are not installed). The tries are counted by appending to a text and
// comparing it, which works whether extensions are on or off; with "set /a"
// and "if ... geq" a machine without extensions would stop the script at its
// first comparison and leave it on disk.
const RemovalScriptWait defaultRemovalScriptWait = {1, 10, 60};

namespace {

const char temporaryPrefix[] = "T";
const unsigned maxTemporaryNumbers = 32767;
const size_t windowsMaxPath = 260;
const unsigned maxWaitCount = 100;
const unsigned maxPauseSeconds = 3600;

bool endsInSeparator(const char* path) {
  size_t n = std::strlen(path);
  return n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/');
}

// `value` without its double quotes. A result longer than the ANSI path limit
// could not be found by the existence test anyway, so it counts as not fitting.
bool copyWithoutQuotes(const char* value, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = value; *p; ++p) {
    if (*p == '"') continue;
    if (n + 1 >= size) return false;
    out[n++] = *p;
  }
  out[n] = '\0';
  return true;
}

// The Windows directory's Temp first: users may create files there but not
// delete or rename another user's, so the script, once created, stays the
// file the uninstaller wrote. In TMP, the elevated user's own directory, that
// user's unelevated processes could swap it between two of its lines.
const char* chooseTemporaryDirectory(const TemporaryNameInputs& in, char* unquoted, size_t size) {
  if (in.windowsTemp && *in.windowsTemp) return in.windowsTemp;
  if (in.tmpValue) {
    if (in.exists(in.tmpValue, in.context)) return in.tmpValue;
    if (std::strchr(in.tmpValue, '"') && copyWithoutQuotes(in.tmpValue, unquoted, size) &&
        in.exists(unquoted, in.context))
      return unquoted;
  }
  if (in.exists("C:\\", in.context)) return "C:\\";
  if (in.exists("\\", in.context)) return "\\";
  return ".";
}

// Appends to a fixed buffer; once something does not fit, every later append
// fails too and the buffer keeps only what fitted.
class TextBuilder {
 public:
  TextBuilder(char* out, size_t size) : out_(out), size_(size) {
    if (size_ > 0) out_[0] = '\0';
    ok_ = size_ > 0;
  }
  void add(const char* text) {
    size_t n = std::strlen(text);
    if (!ok_ || length_ + n + 1 > size_) {
      ok_ = false;
      return;
    }
    std::memcpy(out_ + length_, text, n + 1);
    length_ += n;
  }
  void add(char c) {
    char one[2] = {c, '\0'};
    add(one);
  }
  void repeat(char c, unsigned count) {
    for (unsigned i = 0; i < count; ++i) add(c);
  }
  // In decimal, without leading zeros.
  void addNumber(unsigned number) {
    char digits[16];
    char* first = digits + sizeof digits - 1;
    *first = '\0';
    do {
      *--first = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number);
    add(first);
  }
  bool ok() const { return ok_; }

 private:
  char* out_;
  size_t size_;
  size_t length_ = 0;
  bool ok_;
};

// A path that the command interpreter's /c takes as it stands between quotes.
// A '%' stays: a lone one is taken as it is, and a pair of them is read as a
// variable only where it names one, which a temporary directory's path does
// not.
bool plainInCommandLine(const char* path) {
  for (const char* p = path; *p; ++p)
    if (*p == '"' || *p == '\r' || *p == '\n') return false;
  return true;
}

bool validWait(const RemovalScriptWait& wait) {
  return wait.pauseSeconds >= 1 && wait.pauseSeconds <= maxPauseSeconds && wait.triesPerRound >= 1 &&
         wait.triesPerRound <= maxWaitCount && wait.rounds >= 1 && wait.rounds <= maxWaitCount;
}

}  // namespace

bool formTemporaryBaseName(const TemporaryNameInputs& inputs, char* baseName, size_t size) {
  if (size == 0) return false;
  char unquoted[windowsMaxPath];
  const char* directory = chooseTemporaryDirectory(inputs, unquoted, sizeof unquoted);

  if (std::strlen(directory) + std::strlen(temporaryPrefix) + 12 > windowsMaxPath) {
    if (std::strlen(temporaryPrefix) + 1 > size) return false;
    std::strcpy(baseName, temporaryPrefix);
    return true;
  }

  const char* separator = endsInSeparator(directory) ? "" : "\\";
  for (unsigned tried = 0; tried < maxTemporaryNumbers; ++tried) {
    unsigned number = temporaryNameCounter++;
    TextBuilder name(baseName, size);
    name.add(directory);
    name.add(separator);
    name.add(temporaryPrefix);
    name.addNumber(number);
    if (!name.ok()) return false;
    if (!inputs.exists(baseName, inputs.context)) return true;
  }
  return false;
}

bool chooseScriptPath(const char* baseName, PathExistsFunction exists, void* context, char* scriptPath,
                      size_t size) {
  char stem[256];
  if (std::strlen(baseName) + 1 > sizeof stem) return false;
  std::strcpy(stem, baseName);
  // Only the last component is cut: a dot in a directory name (a profile such
  // as C:\Users\john.doe, a TMP of C:\my.tmp) would otherwise put the script
  // outside the temporary directory, where it may not be writable at all.
  char* name = stem;
  for (char* p = stem; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  if (char* dot = std::strrchr(name, '.')) *dot = '\0';

  // When all 99 names are taken, no script is written: the one named last is
  // someone else's file, and replacing it could destroy it.
  for (unsigned i = 0; i < 99; ++i) {
    TextBuilder path(scriptPath, size);
    path.add(stem);
    path.addNumber(i);
    path.add(".bat");
    if (!path.ok()) return false;
    if (!exists(scriptPath, context)) return true;
  }
  return false;
}

bool quoteScriptPath(const char* path, char* out, size_t size) {
  TextBuilder text(out, size);
  text.add("\"");
  for (const char* p = path; *p; ++p) {
    if (*p == '"' || *p == '\r' || *p == '\n') return false;
    if (*p == '%') text.add('%');
    text.add(*p);
  }
  text.add("\"");
  return text.ok();
}

bool withCrLfLineEnds(const char* text, char* out, size_t size) {
  TextBuilder lines(out, size);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') lines.add('\r');
    lines.add(*p);
  }
  return lines.ok();
}

bool systemProgramPath(const char* systemDirectory, const char* program, char* out, size_t size) {
  TextBuilder path(out, size);
  path.add(systemDirectory);
  if (!endsInSeparator(systemDirectory)) path.add('\\');
  path.add(program);
  bool ok = path.ok() && *systemDirectory;
  if (!ok && size > 0) out[0] = '\0';
  return ok;
}

bool scriptCommandLine(const char* systemDirectory, const char* scriptPath, char* out, size_t size) {
  char interpreter[windowsMaxPath + 8];
  bool ok = systemProgramPath(systemDirectory, "cmd.exe", interpreter, sizeof interpreter) &&
            plainInCommandLine(interpreter) && plainInCommandLine(scriptPath);
  TextBuilder text(out, size);
  text.add('"');
  text.add(interpreter);
  text.add("\" /d /c \"\"");
  text.add(scriptPath);
  text.add("\"\"");
  ok = ok && text.ok() && *scriptPath;
  if (!ok && size > 0) out[0] = '\0';
  return ok;
}

bool formatRemovalScript(const char* executablePath, const char* installDirectory, const char* scriptPath,
                         const char* pingProgram, const RemovalScriptWait& wait, char* out, size_t size) {
  if (!validWait(wait)) return false;
  // Quoted, each path can double in length.
  char executable[2 * windowsMaxPath + 3];
  char directory[2 * windowsMaxPath + 3];
  char script[2 * windowsMaxPath + 3];
  char ping[2 * windowsMaxPath + 3];
  if (!quoteScriptPath(executablePath, executable, sizeof executable) ||
      !quoteScriptPath(installDirectory, directory, sizeof directory) ||
      !quoteScriptPath(scriptPath, script, sizeof script) || !quoteScriptPath(pingProgram, ping, sizeof ping))
    return false;

  TextBuilder text(out, size);
  text.add("@echo off\n");
  text.add("set ulvaneTries=\n");
  text.add("set ulvaneRounds=\n");
  // A directory that is a process's current directory cannot be removed, and
  // the script starts in the uninstaller's, which may be the one to remove.
  text.add("cd \\\n");
  text.add(":loop\n");
  text.add("del ");
  text.add(executable);
  text.add(" >nul 2>nul\n");
  text.add("if not exist ");
  text.add(executable);
  text.add(" goto removed\n");
  // By its full path: a bare "ping" is looked for in the current directory
  // (the drive's root, where ordinary users may create files) and along PATH
  // first, and the script runs with the uninstaller's rights.
  text.add(ping);
  text.add(" -n ");
  text.addNumber(wait.pauseSeconds + 1);
  text.add(" 127.0.0.1 >nul 2>nul\n");
  text.add("set ulvaneTries=%ulvaneTries%x\n");
  text.add("if not \"%ulvaneTries%\"==\"");
  text.repeat('x', wait.triesPerRound);
  text.add("\" goto loop\n");
  text.add("set ulvaneTries=\n");
  text.add("set ulvaneRounds=%ulvaneRounds%x\n");
  text.add("if not \"%ulvaneRounds%\"==\"");
  text.repeat('x', wait.rounds);
  text.add("\" goto loop\n");
  text.add(":removed\n");
  text.add("rmdir ");
  text.add(directory);
  text.add(" >nul 2>nul\n");
  text.add("del ");
  text.add(script);
  text.add("\n");
  return text.ok();
}
