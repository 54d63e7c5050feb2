#include "server_definition.h"

#include "host_text.h"
#include "parameter_file.h"
#include "settings_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

ServerDefinition::ServerDefinition(HostContext& ownerContext)
    : owner(ownerContext), adminPort(-1), adminPassword(), commandLine(), serverHomeDirectory(), configPath(),
      hostName("localhost"), processHandle(nullptr), stdinWriteHandle(nullptr),
      stdinReadHandle(nullptr) {}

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

bool ServerDefinition::validate() { return true; }
