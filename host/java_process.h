// The Java process of a run: its start inside a job of its own, with its
// standard-input pipe and, in the service run with its log, its output pipe;
// and its forced end. Its handles are kept in the server definition, which
// says who writes and who reads them (server_definition.h).
#pragma once

#include <windows.h>

class ServerDefinition;

// What the host gives the Java process besides the definition's command line.
struct JavaProcessStart {
  const char* executable;
  char* environmentBlock;
  const char* currentDirectory;
  // Its standard output and error go into the definition's output drain
  // (the service run with its log); otherwise it inherits the host's.
  bool drainOutput;
};

// Starts the Java process of `definition` and publishes its handles there.
// False after writing its message to standard error, with the Windows error
// in `failureCode`.
bool startJavaProcess(const JavaProcessStart& start, ServerDefinition& definition, DWORD* failureCode);

// Ends the Java process by force with exit code 0: its whole job when it is
// in one, otherwise the Java process alone. Nothing before its handles are
// published. Any thread.
void endJavaProcessByForce(ServerDefinition& definition);
