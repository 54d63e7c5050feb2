// The install-time configuration as host_control_probe links it (in place of
// host/install_configuration_calls.cpp): every structure is logged exactly as
// passed, then handed to Windows, whose answer is logged too. Wine stores the
// description but no recovery actions, and refuses the flag that applies them
// to a STOPPED report with an error. Lines:
//   config level=1 description=TEXT
//   config level=2 reset=S reboot=TEXT|null command=TEXT|null actions=N TYPE/DELAY,...
//   config level=4 non-crash=B
//   config level=7 timeout=MS
//   config level=L result=R
#include "install_configuration_calls.h"
#include "probe_log.h"

#include <string>

namespace {

std::string textOrNull(const char* text) { return text ? oneLine(text) : "null"; }

std::string describe(DWORD level, const void* info) {
  std::string line = "config level=" + std::to_string(level);
  switch (level) {
    case SERVICE_CONFIG_DESCRIPTION:
      return line + " description=" + textOrNull(static_cast<const SERVICE_DESCRIPTIONA*>(info)->lpDescription);
    case SERVICE_CONFIG_FAILURE_ACTIONS: {
      const SERVICE_FAILURE_ACTIONSA* a = static_cast<const SERVICE_FAILURE_ACTIONSA*>(info);
      line += " reset=" + std::to_string(a->dwResetPeriod) + " reboot=" + textOrNull(a->lpRebootMsg) +
              " command=" + textOrNull(a->lpCommand) + " actions=" + std::to_string(a->cActions) + " ";
      for (DWORD i = 0; i < a->cActions; ++i)
        line += (i ? "," : "") + std::to_string(a->lpsaActions[i].Type) + "/" +
                std::to_string(a->lpsaActions[i].Delay);
      return line;
    }
    case SERVICE_CONFIG_FAILURE_ACTIONS_FLAG:
      // One BOOL: SERVICE_FAILURE_ACTIONS_FLAG.
      return line + " non-crash=" + std::to_string(*static_cast<const BOOL*>(info));
    case SERVICE_CONFIG_PRESHUTDOWN_INFO:
      // One DWORD: SERVICE_PRESHUTDOWN_INFO.
      return line + " timeout=" + std::to_string(*static_cast<const DWORD*>(info));
    default:
      return line + " unknown";
  }
}

}  // namespace

BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info) {
  probeLog(describe(level, info));
  BOOL changed = ChangeServiceConfig2A(service, level, info);
  probeLogAfterCall("config level=" + std::to_string(level) + " result=" + std::to_string(changed));
  return changed;
}
