#include "server_definition.h"

#include "admin_exchange.h"
#include "admin_parameters.h"
#include "ascii_text.h"
#include "host_context.h"
#include "java_command_line.h"
#include "product_service.h"
#include "service.h"
#include "windows_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

ServerDefinition::ServerDefinition(HostContext& ownerContext)
    : owner(ownerContext), adminPort(-1), adminPassword(), commandLine(), serverHomeDirectory(), configPath(),
      hostName("localhost"), processHandle(nullptr), processId(0), stdinWriteHandle(nullptr),
      stdinReadHandle(nullptr), jobHandle(nullptr), processStarted(false) {}

void ServerDefinition::settingsLoaded() {}

const char* ServerDefinition::serviceName() { return "UlvaneServer"; }

const char* ServerDefinition::displayName() { return "Ulvane Server"; }

namespace {

bool storeParameter(const char* key, const char* value, char* field, size_t capacity) {
  if (storeText({field, capacity}, value)) return true;
  fprintf(stderr, "Value of %s is too long\n", key);
  return false;
}

}  // namespace

bool ServerDefinition::setParameter(const char* key, const char* value) {
  if (equalsIgnoringAsciiCase(key, "config"))
    return storeParameter(key, value, configPath, sizeof configPath) && readParameterFile(value);
  if (equalsIgnoringAsciiCase(key, "homedir"))
    return storeParameter(key, value, serverHomeDirectory, sizeof serverHomeDirectory);
  if (equalsIgnoringAsciiCase(key, "host")) return storeParameter(key, value, hostName, sizeof hostName);
  return true;
}

bool ServerDefinition::prepareCommandLine() { return true; }

bool ServerDefinition::readParameterFile(const char* path) {
  FILE* file = fopen(path, "r");
  if (!file) {
    fprintf(stderr, "%s: %s\n", path, strerror(errno));
    return false;
  }
  char line[512];
  while (fgets(line, sizeof line, file)) {
    char* key = nullptr;
    char* value = nullptr;
    if (splitKeyValueLine(line, &key, &value)) applyParameter(key, value);
  }
  fclose(file);
  return true;
}

void ServerDefinition::applyParameter(const char* key, const char* value) {
  AdminParameterFields fields = {&adminPort, {adminPassword, sizeof adminPassword}, {hostName, sizeof hostName}};
  if (applyAdminParameter(key, value, fields) == ParameterOutcome::ValueTooLong)
    fprintf(stderr, "Value of %s in %s is too long\n", key, configPath);
}

bool ServerDefinition::stopServer() { return sendAdministrativeShutdown(hostName, adminPort, adminPassword); }

bool ServerDefinition::validate() { return true; }

ServerManagerDefinition::ServerManagerDefinition(HostContext& ownerContext) : ServerDefinition(ownerContext) {}

const char* ServerManagerDefinition::serviceName() { return productServiceName; }

const char* ServerManagerDefinition::displayName() { return "Ulvane Server Manager"; }

bool ServerManagerDefinition::prepareCommandLine() {
  char directory[MAX_PATH];
  libraryDirectory(owner.executablePath, directory, sizeof directory);  // never longer than the path
  // The whole PATH goes into the command line, so it needs no more room than that.
  char path[sizeof commandLine];
  size_t pathLength = 0;
  bool pathFits = readEnvironmentVariable("PATH", path, sizeof path, &pathLength) != EnvironmentRead::TooLong;
  if (pathFits && formatJavaCommandLine(commandLine, sizeof commandLine, directory, path, owner.settingsPath,
                                        owner.javaExecutable, !serviceRuntime.interactive))
    return true;
  fprintf(stderr, "Command line of %s too long: the PATH variable has %u characters\n", owner.javaExecutable,
          static_cast<unsigned>(pathLength));
  return false;
}

bool ServerManagerDefinition::stopServer() {
  if (!stdinWriteHandle) return true;
  // The Java process reads the pipe's read end, inherited; the host holds the
  // write end and its own copy of the read end, so the pipe never breaks and
  // a byte that nobody reads stays in its 16-byte buffer. A synchronous
  // WriteFile into a full buffer would block the caller for good (anonymous
  // pipes have no overlapped or timed writes). The run takes one stop and
  // writes one byte; whoever else calls this writes only while no byte is
  // unread, so the buffer never fills. When the peek fails, the byte is
  // written.
  DWORD unread = 0;
  if (stdinReadHandle && PeekNamedPipe(stdinReadHandle, nullptr, 0, nullptr, &unread, nullptr) && unread != 0)
    return true;
  DWORD written = 0;
  WriteFile(stdinWriteHandle, "x", 1, &written, nullptr);
  return true;
}
