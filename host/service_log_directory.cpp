#include "service_log_directory.h"

#include "settings.h"

#include <cstdio>
#include <cstring>

namespace {

bool readPiece(char* buffer, int capacity, void* file) {
  return fgets(buffer, capacity, static_cast<FILE*>(file)) != nullptr;
}

}  // namespace

void readServiceLogDirectory(const char* executablePath, char* directory, size_t size) {
  if (size) directory[0] = '\0';
  char path[264];
  if (!besideExecutable(executablePath, ".ini", path, sizeof path)) return;
  FILE* file = fopen(path, "r");
  if (!file) return;
  // Room for every field as the host context has it; only the one is kept.
  char javaDirectory[256] = {}, javaExecutable[256] = {}, homeDirectory[256] = {}, classPath[4096] = {};
  ServiceSettings service = {};
  SettingsFields fields = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath},
                           &service};
  applySettingsFile(readPiece, file, fields, nullptr);
  fclose(file);
  // A relative path would be taken from the service's current directory.
  if (isFullPath(service.logDirectory) && strlen(service.logDirectory) < size) strcpy(directory, service.logDirectory);
}
