/*
 * Holds the host's settings and turns them into a running Java process, then passes stop requests
 * on to it. loadSettings must succeed before startServer, which uses the paths and environment
 * block it leaves. With a fixed javapath that block is built once while loading; with auto:<major>
 * the directory, the executable unless one was given, and the block are filled at each start.
 * Failures reach callers as false, with settingsFailure holding the reason for a refused load and
 * startFailureCode the one for a refused start.
 */
#include "host_context.h"

#include "environment_block.h"
#include "java_process.h"
#include "java_runtimes.h"
#include "service_log.h"
#include "windows_process.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

HostContext hostContext;

// managerDefinition_ is constructed last, after definition has taken its address, so no
// initialiser before it may call through definition.
HostContext::HostContext()
    : executablePath(), javaDirectory(), javaExecutable(), settingsPath(), homeDirectory("C:\\"), classPath(),
      serviceSettings(), javaRuntime(), javaRuntimeDescription(), environmentBlock(nullptr),
      definition(&managerDefinition_), startFailureCode(0), settingsFailure(), managerDefinition_(*this) {
  modulePath(nullptr, executablePath, sizeof executablePath);
}

// The fields point into this object's own arrays, so values are stored in place; each capacity
// counts the terminating zero.
SettingsFields HostContext::settingsFields() {
  return {{javaDirectory, sizeof javaDirectory},
          {javaExecutable, sizeof javaExecutable},
          {homeDirectory, sizeof homeDirectory},
          {classPath, sizeof classPath},
          &serviceSettings, &javaRuntime};
}

namespace {

// The C library's text-mode reading: CR LF reads as LF, 0x1A ends the file.
bool readSettingsPiece(char* buffer, int capacity, void* file) {
  // A line longer than capacity - 1 characters arrives in several pieces, and only the last one
  // carries the line end. End of file and a read error both give false.
  return fgets(buffer, capacity, static_cast<FILE*>(file)) != nullptr;
}

}  // namespace

// A message longer than 511 characters is cut to fit settingsFailure, and standard error gets the
// same cut text.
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
  // The longest case is 259 characters without an extension: with ".ini" and the terminator that
  // makes 264 bytes, exactly MAX_PATH + 4.
  besideExecutable(executablePath, ".ini", path, sizeof path);
  FILE* file = fopen(path, "r");
  if (!file) {
    refuseSettings("Unable to open file %s", path);
    return false;
  }
  // Copied only once the file is open, so the message for a failed open has to use the local path.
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
    case SettingsFileOutcome::MalformedJavaPath:
      refuseSettings("javapath auto needs the major version of Java to run, as auto:<major> (for example "
                     "auto:17): the newest of any major would change majors without a word");
      return false;
  }
  // For a runtime found at the start the environment is made then.
  if (javaRuntime.autoMajor) {
    // environmentBlock is still null on this path; takeInstalledJavaRuntime builds it, because its
    // PATH needs a directory not known yet.
    if (definition) definition->settingsLoaded();
    return true;
  }
  buildChildEnvironment();
  if (!environmentBlock) {
    refuseSettings("Not enough memory for the environment of the Java process");
    return false;
  }
  definition->settingsLoaded();
  return true;
}

// Reports failure only through a null environmentBlock, which callers must check. It overwrites
// the pointer without freeing an earlier block, and releases the host's strings only after they
// have been read.
void HostContext::buildChildEnvironment() {
  char* hostBlock = GetEnvironmentStringsA();
  environmentBlock = buildEnvironmentBlock(hostBlock, javaDirectory, classPath, nullptr);
  if (hostBlock) FreeEnvironmentStringsA(hostBlock);
}

const char* HostContext::serviceName() const { return definition->serviceName(); }

const char* HostContext::displayName() const { return definition->displayName(); }

bool HostContext::startServer() {
  startFailureCode = 0;
  if (javaRuntime.autoMajor) {
    if (!takeInstalledJavaRuntime()) return false;
  } else {
    snprintf(javaRuntimeDescription, sizeof javaRuntimeDescription, "the Java executable %s", javaExecutable);
  }
  // Comes after the runtime is settled. A refusal here leaves startFailureCode at 0, since
  // takeInstalledJavaRuntime clears it on success.
  if (!definition->validate() || !definition->prepareCommandLine()) return false;
  // In the service run with its log the Java process's output goes there.
  JavaProcessStart start = {javaExecutable, environmentBlock, homeDirectory, serviceLogInUse()};
  if (startJavaProcess(start, *definition, &startFailureCode)) return true;
  // Only a directory written in the settings can have gone stale; an automatic one was looked up
  // just before.
  if (!javaRuntime.autoMajor) tellWhenJavaDirectoryIsGone();
  return false;
}

namespace {

// The listing of a survey, for `major` (0: none asked), on standard error.
void writeListing(const JavaRuntimeSurvey& survey, uint32_t major, int chosen) {
  char listing[8192];
  formatJavaRuntimeListing(survey.candidates, survey.count, major, chosen, surveyedRegistryView(), survey.truncated,
                           listing, sizeof listing);
  fputs(listing, stderr);
  fflush(stderr);
}

}  // namespace

// Works in two stages: everything that can be refused for its length is checked first, and only
// then are the directory, executable and environment block replaced.
bool HostContext::takeInstalledJavaRuntime() {
  JavaRuntimeSurvey survey;
  surveyJavaRuntimes(&survey);
  uint32_t major = javaRuntime.autoMajor;
  int chosen = chooseJavaRuntime(survey.candidates, survey.count, major);
  // Nothing is started: the start fails as one whose executable is missing.
  startFailureCode = ERROR_FILE_NOT_FOUND;
  if (chosen < 0) {
    fprintf(stderr, "No Java runtime of major version %lu is installed (javapath auto:%lu)\n",
            static_cast<unsigned long>(major), static_cast<unsigned long>(major));
    writeListing(survey, major, chosen);
    return false;
  }
  const JavaRuntimeCandidate& runtime = survey.candidates[chosen];
  // Built in a local buffer so that a path that does not fit leaves javaDirectory unchanged.
  char directory[sizeof javaDirectory];
  // The strict comparison leaves room for the terminator: "java.exe" has 8 characters, so in 256
  // bytes the directory may have 247. An executable given in the settings is kept, so its length
  // does not matter here.
  bool fits = javaRuntimeBinDirectory(runtime, directory, sizeof directory) &&
              formatChosenJavaRuntime(runtime, major, javaRuntimeDescription, sizeof javaRuntimeDescription) &&
              (javaRuntime.executableGiven || strlen(directory) + strlen("java.exe") < sizeof javaExecutable);
  if (!fits) {
    startFailureCode = ERROR_FILENAME_EXCED_RANGE;
    fprintf(stderr, "The Java runtime %s has a path too long for the host\n", runtime.home);
    return false;
  }
  strcpy(javaDirectory, directory);
  // No separator is inserted, so the directory must already end with one.
  if (!javaRuntime.executableGiven) snprintf(javaExecutable, sizeof javaExecutable, "%sjava.exe", directory);
  // A repeated start replaces the block of the one before. After a failed build the pointer is
  // null and there is nothing to free.
  if (environmentBlock) free(environmentBlock);
  // Must follow the copy into javaDirectory, which goes into the new block's PATH.
  buildChildEnvironment();
  if (!environmentBlock) {
    startFailureCode = ERROR_NOT_ENOUGH_MEMORY;
    fprintf(stderr, "Not enough memory for the environment of the Java process\n");
    return false;
  }
  startFailureCode = 0;
  if (serviceLogInUse())
    writeJavaRuntimeLine(javaRuntimeDescription);
  else
    printf("Starting %s\n", javaRuntimeDescription);
  fflush(stdout);
  return true;
}

void HostContext::tellWhenJavaDirectoryIsGone() {
  DWORD attributes = GetFileAttributesA(javaDirectory);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled out
  // first. A plain file at that path does not count as the directory.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  fprintf(stderr,
          "The Java directory %s (javapath) no longer exists: Java was probably updated. Write the new directory "
          "as javapath, or javapath: auto:<major> to find the runtime at every start.\n",
          javaDirectory);
  JavaRuntimeSurvey survey;
  surveyJavaRuntimes(&survey);
  // Major 0 and index -1 ask for a listing with no version requested and none chosen.
  writeListing(survey, 0, -1);
}

// From any thread: before the Java process has started there is nothing to stop.
bool HostContext::requestServerStop() {
  if (!definition->validate()) return false;
  // True here means that nothing failed, not that a stop was sent. The acquire load pairs with a
  // release store of the flag, making what was written before that store visible to stopServer on
  // this thread.
  if (!definition->processStarted.load(std::memory_order_acquire)) return true;
  return definition->stopServer();
}
