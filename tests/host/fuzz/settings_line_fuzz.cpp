// Any bytes as one settings line: never a write past a field, and every field
// stays terminated within its capacity.
#include "settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The longest line the host holds.
  const size_t longest = settingsLineCapacity - 1;
  if (size > longest) size = longest;
  std::string line(reinterpret_cast<const char*>(data), size);
  char javaDirectory[256] = {}, javaExecutable[256] = {}, homeDirectory[256] = "C:\\", classPath[4096] = {};
  JavaRuntimeRequest javaRuntime = {};
  SettingsFields fields = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath}, &javaRuntime};
  const char* rejected = nullptr;
  SettingsLineOutcome outcome = applySettingsLine(&line[0], fields, &rejected);
  if (outcome == SettingsLineOutcome::ValueTooLong && !rejected) abort();
  for (const TextField& f : {fields.javaDirectory, fields.javaExecutable, fields.homeDirectory, fields.classPath})
    if (!memchr(f.text, '\0', f.capacity)) abort();
  size_t directoryLength = strlen(javaDirectory);
  if (directoryLength && javaDirectory[directoryLength - 1] != '\\') abort();
  return 0;
}
