#include "program_group.h"

#include "dde_client.h"

namespace {

const char programManager[] = "PROGMAN";  // service and topic alike
const char deleteGroupCommand[] = "[DeleteGroup(\"Ulvane\")]";

}  // namespace

void removeProgramGroup() {
  if (!startDdeClient()) return;
  if (!connectDdeServer(programManager, programManager)) {
    stopDdeClient();
    return;
  }
  // Whether the shell really deleted the group is not looked at: the uninstall
  // goes on either way, and a group that is already gone is rejected too.
  sendDdeExecute(deleteGroupCommand);
  disconnectDdeServer();
  stopDdeClient();
}
