// The host's one global record: its settings, the environment block of the
// Java process and the server definition. Constructed during static
// initialisation and never destroyed. Written by the main thread before any
// other thread exists (the settings), then only read, except for what the
// server definition says of its own fields.
#pragma once

#include "server_definition.h"
#include "settings.h"

#include <windows.h>

class HostContext {
 public:
  HostContext();

  // Reads the settings file beside the executable and builds the environment
  // block; false (its message written to standard error) when the file cannot
  // be opened, a required key is missing or a value does not fit its field.
  bool loadSettings();
  void buildChildEnvironment();

  // Validates the definition, prepares its command line, creates the standard
  // input pipe and starts the Java process in a job of its own; false after
  // writing its message. The main thread's (java_process.h does the start).
  bool startServer();
  // Asks the started Java process to stop (the definition's stopServer); from
  // any thread. Nothing is asked before the process has started.
  bool requestServerStop();
  const char* serviceName() const;
  const char* displayName() const;

  // The host's own full path, as GetModuleFileNameA gives it: what the
  // settings file, the log, the library path, the registration and the
  // event source are named from.
  char executablePath[MAX_PATH];
  char javaDirectory[256];
  char javaExecutable[256];
  // Room for the whole executable path with ".ini" appended.
  char settingsPath[MAX_PATH + 4];
  char homeDirectory[256];
  char classPath[4096];
  // The registration's keys: read by -install and -update, the log's
  // directory by the service run too (service_settings.h).
  ServiceSettings serviceSettings;
  // "javapath: auto:<major>": the runtime is found at every start, and
  // javaDirectory and javaExecutable are filled then.
  JavaRuntimeRequest javaRuntime;
  // What the run started, for the log and the start event: "the Java
  // runtime <home>, version <v>, chosen by javapath auto:<major>" or "the
  // Java executable <path>". Set by startServer.
  char javaRuntimeDescription[512];
  char* environmentBlock;
  // The one definition the host runs, never null.
  ServerDefinition* const definition;
  // Why the last startServer failed: the Windows error code, or 0 when no
  // system call failed (a refused command line).
  DWORD startFailureCode;
  // The message of a failed loadSettings, as written without its line end;
  // the service run reports it to the event log too.
  char settingsFailure[512];

 private:
  SettingsFields settingsFields();
  // For "auto:<major>": takes the runtime installed now into javaDirectory,
  // javaExecutable and the environment block; false, with the listing on
  // standard error, when none of that major is installed.
  bool takeInstalledJavaRuntime();
  // After a failed start: when the Java directory is gone, says so and
  // lists the runtimes installed now.
  void tellWhenJavaDirectoryIsGone();
  // Writes a failure message of loadSettings to standard error, as one line,
  // and keeps it in settingsFailure.
  void refuseSettings(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The one definition the host runs, owned here; `definition` points at it.
  ServerManagerDefinition managerDefinition_;
};

extern HostContext hostContext;
