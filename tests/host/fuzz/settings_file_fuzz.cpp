// Any bytes as a whole settings file, read in pieces as the host reads it:
// never a write past a field, every field stays terminated, and the outcome
// agrees with the fields (a loaded file has both required values, a refusal
// names a key).
#include "java_runtime_choice.h"
#include "settings.h"
#include "text_mode_pieces.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

void check(bool condition) {
  if (!condition) abort();
}

bool isSettingsKey(const char* key) {
  for (const char* known : {"javapath", "javaexe", "homedir", "classpath", "serviceaccount", "servicestart",
                            "servicedependson", "servicelogdir"})
    if (strcmp(key, known) == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The host's own fields, each its own allocation so that ASan sees any
  // write past one.
  char* javaDirectory = new char[256]();
  char* javaExecutable = new char[256]();
  char* homeDirectory = new char[256]();
  char* classPath = new char[4096]();
  strcpy(homeDirectory, "C:\\");
  ServiceSettings* service = new ServiceSettings();
  JavaRuntimeRequest javaRuntime = {};
  SettingsFields fields = {{javaDirectory, 256}, {javaExecutable, 256}, {homeDirectory, 256}, {classPath, 4096},
                           service, &javaRuntime};

  TextModeBytes bytes = {data, size, 0};
  const char* rejected = nullptr;
  SettingsFileOutcome outcome = applySettingsFile(readTextModePiece, &bytes, fields, &rejected);

  for (const TextField& f : {fields.javaDirectory, fields.javaExecutable, fields.homeDirectory, fields.classPath})
    check(memchr(f.text, '\0', f.capacity) != nullptr);
  size_t directoryLength = strlen(javaDirectory);
  check(directoryLength == 0 || javaDirectory[directoryLength - 1] == '\\');
  switch (outcome) {
    case SettingsFileOutcome::Loaded:
      // "auto:<major>" leaves the directory to the start.
      check((directoryLength > 0) != (javaRuntime.autoMajor != 0) && classPath[0] != '\0');
      check(javaRuntime.autoMajor <= highestJavaMajor);
      break;
    case SettingsFileOutcome::MalformedJavaPath:
      break;
    case SettingsFileOutcome::ValueTooLong:
      check(rejected && isSettingsKey(rejected));
      break;
    case SettingsFileOutcome::NoJavaPath:
      check(directoryLength == 0);
      break;
    case SettingsFileOutcome::NoClassPath:
      check((directoryLength > 0 || javaRuntime.autoMajor) && classPath[0] == '\0');
      break;
  }
  for (const char* text : {service->account, service->start, service->dependencies, service->logDirectory})
    check(strlen(text) < sizeof service->dependencies);
  check(memchr(service->account, '\0', sizeof service->account) && memchr(service->start, '\0', sizeof service->start) &&
        memchr(service->logDirectory, '\0', sizeof service->logDirectory));
  delete service;
  delete[] javaDirectory;
  delete[] javaExecutable;
  delete[] homeDirectory;
  delete[] classPath;
  return 0;
}
