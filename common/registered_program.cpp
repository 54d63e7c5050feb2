#include "registered_program.h"

#include <cstring>

bool registeredProgramPath(const char* binaryPath, char* program, size_t size) {
  if (size == 0) return false;
  program[0] = '\0';
  const char* start = binaryPath;
  while (*start == ' ' || *start == '\t') ++start;
  size_t length;
  if (*start == '"') {
    ++start;
    const char* closing = strchr(start, '"');
    if (!closing) return false;
    length = static_cast<size_t>(closing - start);
  } else {
    length = strlen(start);
  }
  if (length == 0 || length >= size) return false;
  memcpy(program, start, length);
  program[length] = '\0';
  return true;
}
