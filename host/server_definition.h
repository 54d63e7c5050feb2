// Server definitions: how the host names, starts and stops the one Java
// server it runs, and the Java process while it runs. The base class
// describes a server that is stopped by an administrative exchange over TCP
// (its parameter file names the listener); the host itself only ever runs a
// ServerManagerDefinition. Definitions live as long as the process and are
// never destroyed, so the classes declare no destructor.
//
// The Java process's handles below are written by the main thread only, by
// startJavaProcess (java_process.h), and never change afterwards; it then
// sets processStarted. Any other thread (the control handler, the stop
// watcher) reads them only after it has seen processStarted true.
#pragma once

#include "output_pipe_drain.h"

#include <windows.h>

#include <atomic>

class HostContext;

class ServerDefinition {
 public:
  explicit ServerDefinition(HostContext& owner);

  virtual void settingsLoaded();
  virtual const char* serviceName();
  virtual const char* displayName();
  // "config" (reads that parameter file), "homedir", "host"; other keys change
  // nothing. False when the parameter file cannot be read or a value does not
  // fit its field (the field is then left as it was).
  virtual bool setParameter(const char* key, const char* value);
  virtual bool prepareCommandLine();
  // The administrative stop exchange with the server's listener.
  virtual bool stopServer();
  virtual bool readParameterFile(const char* path);
  virtual void applyParameter(const char* key, const char* value);
  virtual bool validate();

  HostContext& owner;
  int adminPort;
  char adminPassword[260];
  // Room for the longest command line CreateProcessA accepts: the host's PATH
  // goes into it whole.
  char commandLine[32768];
  char serverHomeDirectory[512];
  char configPath[256];
  char hostName[260];
  HANDLE processHandle;
  // The Java process's id, for the event log (Windows 2000 cannot ask a
  // handle for it).
  DWORD processId;
  HANDLE stdinWriteHandle;
  // The host's own copy of the pipe's read end (the Java process reads its
  // inherited copy): kept to see whether a stop byte is still unread.
  HANDLE stdinReadHandle;
  // The job that holds the Java process and every process it starts, so that
  // a forced end leaves none of the server manager's servers behind (they
  // would keep their ports bound and the next start of the service would
  // fail). Null when the process could not be put in a job.
  HANDLE jobHandle;
  // In the service run with its log: the Java process's standard output and
  // error are the write end of one pipe, the only end it inherits, and this
  // drain reads the other into the log, so that the Java process never waits
  // on the log. Not started otherwise (the Java process then inherits the
  // host's own standard handles). The main thread's only.
  PipeDrain outputDrain;
  // Set, once and for good, when the handles above have been written.
  std::atomic<bool> processStarted;
};

// The definition of the Java server manager, the only server the host runs:
// started with "-read" so that it ends when it reads the stop byte "x" on its
// standard input.
class ServerManagerDefinition : public ServerDefinition {
 public:
  explicit ServerManagerDefinition(HostContext& owner);

  const char* serviceName() override;
  const char* displayName() override;
  bool prepareCommandLine() override;
  bool stopServer() override;
};
