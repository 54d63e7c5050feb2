// Any bytes as one settings line: never a write past a field, and every field
// stays terminated within its capacity; what the registration's keys hold is
// then read as "-install" reads it, within the room it is given.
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
  ServiceSettings service = {};
  JavaRuntimeRequest javaRuntime = {};
  SettingsFields fields = {{javaDirectory, sizeof javaDirectory},
                           {javaExecutable, sizeof javaExecutable},
                           {homeDirectory, sizeof homeDirectory},
                           {classPath, sizeof classPath},
                           &service, &javaRuntime};
  const char* rejected = nullptr;
  SettingsLineOutcome outcome = applySettingsLine(&line[0], fields, &rejected);
  if (outcome == SettingsLineOutcome::ValueTooLong && !rejected) abort();
  for (const TextField& f : {fields.javaDirectory, fields.javaExecutable, fields.homeDirectory, fields.classPath})
    if (!memchr(f.text, '\0', f.capacity)) abort();
  size_t directoryLength = strlen(javaDirectory);
  if (directoryLength && javaDirectory[directoryLength - 1] != '\\') abort();
  for (const char* text : {service.account, service.start, service.dependencies, service.logDirectory})
    if (strlen(text) >= sizeof service.dependencies) abort();
  AccountKind kind = classifyAccount(service.account, "UlvaneServerManager");
  char registered[256];
  if (kind != AccountKind::Invalid && strlen(service.account) + 3 <= sizeof registered &&
      !registeredAccountName(kind, service.account, registered, sizeof registered))
    abort();
  parseServiceStart(service.start);
  // A list in a room just too small for some, so that its bound is tried.
  char* list = new char[64];
  size_t count = 0;
  if (buildDependencyList(service.dependencies, list, 64, &count)) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) at += strlen(list + at) + 1;
    if (at >= 64 || list[at] != '\0') abort();
  }
  delete[] list;
  relatePaths(service.logDirectory, "C:\\Program Files\\Ulvane");
  return 0;
}
