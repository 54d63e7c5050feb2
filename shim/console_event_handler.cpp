#include "console_event_handler.h"

BOOL WINAPI consoleEventHandler(DWORD eventCode) {
  // FALSE passes shutdown on to the handlers registered before ours and finally
  // to the default one, which ends the process with the system. Any other code,
  // including ones Windows may define later, counts as handled.
  return eventCode != CTRL_SHUTDOWN_EVENT;
}
