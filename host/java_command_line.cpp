#include "java_command_line.h"

#include <cstdio>
#include <cstring>

bool libraryDirectory(const char* modulePath, char* directory, size_t capacity) {
  const char* lastBackslash = strrchr(modulePath, '\\');
  const char* source = modulePath;
  size_t length;
  if (!lastBackslash) {
    source = "C:\\Ulvane";
    length = strlen(source);
  } else if (lastBackslash == modulePath || lastBackslash[-1] == ':') {
    length = static_cast<size_t>(lastBackslash - modulePath) + 1;
  } else {
    length = static_cast<size_t>(lastBackslash - modulePath);
  }
  if (length >= capacity) return false;
  memcpy(directory, source, length);
  directory[length] = '\0';
  return true;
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
