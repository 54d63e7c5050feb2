#include "server_manager_definition.h"

#include "command_line.h"
#include "host_context.h"
#include "module_path.h"
#include "service_runtime_state.h"

#include <cstdio>
#include <string>

ServerManagerDefinition::ServerManagerDefinition(HostContext& ownerContext) : ServerDefinition(ownerContext) {}

const char* ServerManagerDefinition::serviceName() { return "UlvaneServerManager"; }

const char* ServerManagerDefinition::displayName() { return "Ulvane Server Manager"; }

namespace {

std::string hostPathVariable() {
  DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (size == 0) return "";
  std::string value(size, '\0');
  DWORD length = GetEnvironmentVariableA("PATH", &value[0], size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

bool ServerManagerDefinition::prepareCommandLine() {
  char modulePath[MAX_PATH];
  ownModulePath(modulePath);
  char directory[MAX_PATH];
  libraryDirectory(modulePath, directory, sizeof directory);  // never longer than the module path
  std::string path = hostPathVariable();
  if (formatJavaCommandLine(commandLine, sizeof commandLine, directory, path.c_str(), owner.settingsPath,
                            owner.javaExecutable, !serviceRuntime.interactive))
    return true;
  fprintf(stderr, "Command line of %s too long: the PATH variable has %u characters\n", owner.javaExecutable,
          static_cast<unsigned>(path.size()));
  return false;
}

bool ServerManagerDefinition::stopServer() {
  if (!stdinWriteHandle) return true;
  // The pipe never breaks (the host holds a read end, the Java process the
  // write end), so stop bytes that a Java process no longer reads would pile
  // up until the 16-byte buffer is full and the next synchronous WriteFile
  // blocked the control handler for good. While a stop byte is still unread,
  // another one asks nothing new: skip it, so that no more than a byte or two
  // (a handler and the main thread at once) is ever unread and the write
  // cannot block. Anonymous pipes have no overlapped or timed writes, and a
  // writing thread left blocked would be leaked; a peek costs nothing. When
  // the peek fails, write as before.
  DWORD unread = 0;
  if (stdinReadHandle && PeekNamedPipe(stdinReadHandle, nullptr, 0, nullptr, &unread, nullptr) && unread != 0)
    return true;
  DWORD written = 0;
  WriteFile(stdinWriteHandle, "x", 1, &written, nullptr);
  return true;
}
