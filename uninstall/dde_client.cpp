#include "dde_client.h"

#include <cstring>

namespace {

// The one client instance and its conversation; zero when the program starts
// and again after every removeProgramGroup.
DWORD ddeInstanceId = 0;
HCONV ddeConversation = nullptr;

const size_t commandCapacity = 1024;  // the command, CR, LF and the terminating zero
const DWORD executeTimeoutMs = 5000;
const char programManager[] = "PROGMAN";  // service and topic alike
const char deleteGroupCommand[] = "[DeleteGroup(\"Ulvane\")]";

}  // namespace

bool removeProgramGroup() {
  if (!startDdeClient()) return false;
  if (!connectDdeServer(programManager, programManager)) {
    stopDdeClient();
    return false;
  }
  // Whether the shell really deleted the group is not looked at: the uninstall
  // goes on either way, and a group that is already gone is rejected too.
  sendDdeExecute(deleteGroupCommand);
  disconnectDdeServer();
  stopDdeClient();
  return true;
}

HDDEDATA CALLBACK ddeClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  // Nothing in the client depends on a notification.
  return nullptr;
}

bool startDdeClient() {
  return DdeInitializeA(&ddeInstanceId, ddeClientCallback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR;
}

bool connectDdeServer(const char* serviceName, const char* topicName) {
  HSZ service = DdeCreateStringHandleA(ddeInstanceId, serviceName, 0);
  HSZ topic = DdeCreateStringHandleA(ddeInstanceId, topicName, 0);
  // A missing handle would make DdeConnect take any service or any topic, and
  // the command would go to whichever server answered first: no connection then.
  ddeConversation = (service && topic) ? DdeConnect(ddeInstanceId, service, topic, nullptr) : nullptr;
  if (service) DdeFreeStringHandle(ddeInstanceId, service);
  if (topic) DdeFreeStringHandle(ddeInstanceId, topic);
  return ddeConversation != nullptr;
}

bool sendDdeExecute(const char* command) {
  char buffer[commandCapacity];
  size_t length = strlen(command);
  // A command that does not fit is not sent at all rather than cut short.
  if (length + 3 > sizeof buffer) return false;
  memcpy(buffer, command, length);
  buffer[length] = '\r';
  buffer[length + 1] = '\n';
  buffer[length + 2] = '\0';
  HDDEDATA result = DdeClientTransaction(reinterpret_cast<LPBYTE>(buffer), static_cast<DWORD>(length + 3),
                                         ddeConversation, nullptr, CF_TEXT, XTYP_EXECUTE, executeTimeoutMs, nullptr);
  return result != nullptr;
}

void disconnectDdeServer() {
  if (ddeInstanceId == 0) return;
  if (ddeConversation) DdeDisconnect(ddeConversation);
  ddeConversation = nullptr;
}

void stopDdeClient() {
  if (ddeInstanceId != 0) {
    if (ddeConversation) disconnectDdeServer();
    ddeConversation = nullptr;
    DdeUninitialize(ddeInstanceId);
  }
  ddeInstanceId = 0;
}

DWORD ddeClientInstance() { return ddeInstanceId; }

HCONV ddeClientConversation() { return ddeConversation; }
