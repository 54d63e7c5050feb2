#include "java_command_line.h"

#include "path_text.h"

#include <cstdio>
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

bool formatJavaCommandLine(char* out, size_t capacity, const char* directory, const char* pathValue,
                           const char* settingsPath, const char* javaExecutable, bool service) {
  if (!pathValue || !*pathValue) pathValue = ".";
  int written = snprintf(out, capacity,
                         "java -Djava.library.path=\"%s;%s\" pernhalt.tools.ServerManager -c \"%s\" -javaexe \"%s\" "
                         "-read%s",
                         directory, pathValue, settingsPath, javaExecutable, service ? " -service" : "");
  if (written < 0 || static_cast<size_t>(written) >= capacity) {
    if (capacity > 0) out[0] = '\0';
    return false;
  }
  return true;
}
