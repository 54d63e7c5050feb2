// The definition of the Java server manager, the only server the host runs:
// started with "-read" so that it ends when it reads the stop byte "x" on its
// standard input.
#pragma once

#include "server_definition.h"

class ServerManagerDefinition : public ServerDefinition {
 public:
  explicit ServerManagerDefinition(HostContext& owner);

  const char* serviceName() override;
  const char* displayName() override;
  bool prepareCommandLine() override;
  bool stopServer() override;
};
