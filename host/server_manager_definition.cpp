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
  if (stdinWriteHandle) {
    DWORD written = 0;
    WriteFile(stdinWriteHandle, "x", 1, &written, nullptr);
  }
  return true;
}
