#include "host_context.h"

#include "environment_block.h"
#include "java_process.h"
#include "service_log.h"
#include "windows_process.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

HostContext hostContext;

HostContext::HostContext()
    : executablePath(), javaDirectory(), javaExecutable(), settingsPath(), homeDirectory("C:\\"), classPath(),
      environmentBlock(nullptr), definition(&managerDefinition_), startFailureCode(0), settingsFailure(),
      managerDefinition_(*this) {
  modulePath(nullptr, executablePath, sizeof executablePath);
}

SettingsFields HostContext::settingsFields() {
  return {{javaDirectory, sizeof javaDirectory},
          {javaExecutable, sizeof javaExecutable},
          {homeDirectory, sizeof homeDirectory},
          {classPath, sizeof classPath}};
}

namespace {

// The C library's text-mode reading: CR LF reads as LF, 0x1A ends the file.
bool readSettingsPiece(char* buffer, int capacity, void* file) {
  return fgets(buffer, capacity, static_cast<FILE*>(file)) != nullptr;
}

}  // namespace

void HostContext::refuseSettings(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(settingsFailure, sizeof settingsFailure, format, arguments);
  va_end(arguments);
  fprintf(stderr, "%s\n", settingsFailure);
}

bool HostContext::loadSettings() {
  // Always fits: the executable path has at most MAX_PATH - 1 characters.
  char path[MAX_PATH + 4];
  besideExecutable(executablePath, ".ini", path, sizeof path);
  FILE* file = fopen(path, "r");
  if (!file) {
    refuseSettings("Unable to open file %s", path);
    return false;
  }
  strcpy(settingsPath, path);

  const char* rejectedKey = nullptr;
  SettingsFileOutcome outcome = applySettingsFile(readSettingsPiece, file, settingsFields(), &rejectedKey);
  fclose(file);
  switch (outcome) {
    case SettingsFileOutcome::Loaded:
      break;
    case SettingsFileOutcome::ValueTooLong:
      refuseSettings("Value of %s in %s is too long", rejectedKey, settingsPath);
      return false;
    case SettingsFileOutcome::NoJavaPath:
      refuseSettings("javapath not specified in initialiation file");
      return false;
    case SettingsFileOutcome::NoClassPath:
      refuseSettings("classpath not specified in initialiation file");
      return false;
  }
  buildChildEnvironment();
  if (!environmentBlock) {
    refuseSettings("Not enough memory for the environment of the Java process");
    return false;
  }
  definition->settingsLoaded();
  return true;
}

void HostContext::buildChildEnvironment() {
  char* hostBlock = GetEnvironmentStringsA();
  environmentBlock = buildEnvironmentBlock(hostBlock, javaDirectory, classPath, nullptr);
  if (hostBlock) FreeEnvironmentStringsA(hostBlock);
}

const char* HostContext::serviceName() const { return definition->serviceName(); }

const char* HostContext::displayName() const { return definition->displayName(); }

bool HostContext::startServer() {
  startFailureCode = 0;
  if (!definition->validate() || !definition->prepareCommandLine()) return false;
  // In the service run with its log the Java process's output goes there.
  JavaProcessStart start = {javaExecutable, environmentBlock, homeDirectory, serviceLogInUse()};
  return startJavaProcess(start, *definition, &startFailureCode);
}

// From any thread: before the Java process has started there is nothing to stop.
bool HostContext::requestServerStop() {
  if (!definition->validate()) return false;
  if (!definition->processStarted.load(std::memory_order_acquire)) return true;
  return definition->stopServer();
}
