/*
 * Hands its arguments to ChangeServiceConfig2A and returns its result.
 */
#include "install_configuration_calls.h"

BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info) {
  return ChangeServiceConfig2A(service, level, info);
}
