#include "java_command_line.h"

#include "path_text.h"

#include <cstring>

bool libraryDirectory(const char* modulePath, char* directory, size_t capacity) {
  const char* lastBackslash = strrchr(modulePath, '\\');
  if (!lastBackslash) {
    static const char fallback[] = "C:\\Ulvane";
    if (sizeof fallback > capacity) return false;
    memcpy(directory, fallback, sizeof fallback);
    return true;
  }
  // A root (C:\ or a lone backslash) keeps its backslash: "C:" alone names the
  // current directory of the drive.
  bool root = lastBackslash == modulePath || lastBackslash[-1] == ':';
  return directoryOfPath(modulePath, root, directory, capacity);
}

namespace {

// The line as it is written; `fits` turns false, for good, at the first
// character that finds no room (the terminator's included).
struct LineWriter {
  char* out;
  size_t capacity;
  size_t length;
  bool fits;

  void put(char c) {
    if (!fits || length + 1 >= capacity) {
      fits = false;
      return;
    }
    out[length++] = c;
  }
  void put(const char* text) {
    while (*text) put(*text++);
  }
  // One argument in double quotes made of `pieces` end to end. A double quote
  // in them is left out: no Windows path holds one, and an escaped one would
  // reach the program as a literal character. The backslashes that end the
  // value are doubled, since under the C runtime's rules a backslash run
  // right before a double quote escapes it by halves.
  void putQuoted(const char* const* pieces, size_t count) {
    size_t trailingBackslashes = 0;
    put('"');
    for (size_t i = 0; i < count; ++i)
      for (const char* p = pieces[i]; *p; ++p) {
        if (*p == '"') continue;
        trailingBackslashes = *p == '\\' ? trailingBackslashes + 1 : 0;
        put(*p);
      }
    while (trailingBackslashes--) put('\\');
    put('"');
  }
  void putQuoted(const char* value) { putQuoted(&value, 1); }
};

}  // namespace

bool formatJavaCommandLine(char* out, size_t capacity, const char* directory, const char* pathValue,
                           const char* settingsPath, const char* javaExecutable, bool service) {
  if (!pathValue || !*pathValue) pathValue = ".";
  LineWriter line = {out, capacity, 0, capacity > 0};
  const char* libraryPath[] = {directory, ";", pathValue};
  line.put("java -Djava.library.path=");
  line.putQuoted(libraryPath, 3);
  line.put(" pernhalt.tools.ServerManager -c ");
  line.putQuoted(settingsPath);
  line.put(" -javaexe ");
  line.putQuoted(javaExecutable);
  line.put(" -read");
  if (service) line.put(" -service");
  if (!line.fits) {
    if (capacity > 0) out[0] = '\0';
    return false;
  }
  out[line.length] = '\0';
  return true;
}
