#include "dde_client.h"

#include <cstring>

#include "program_group_folders.h"

namespace {

// The one client instance and its conversation; zero when the program starts
// and again after every removeProgramGroup whose conversation thread ended in
// time. Written by that thread only (or by the caller of the DDE functions
// below, which then is the one thread using them).
DWORD ddeInstanceId = 0;
HCONV ddeConversation = nullptr;

const size_t commandCapacity = 1024;  // the command, CR, LF and the terminating zero
const DWORD executeTimeoutMs = 5000;
// The whole conversation: the execute's own time-out and ample room for the
// connection and its end, which take milliseconds with a shell that answers.
const DWORD conversationLimitMs = 8000;
const char programManager[] = "PROGMAN";  // service and topic alike
const char deleteGroupCommand[] = "[DeleteGroup(\"Ulvane\")]";

// A conversation thread that outlived its limit; it still owns the client's
// state. Written by the thread that calls removeProgramGroup.
HANDLE lateConversation = nullptr;

// Gives 1 once the command has been sent and the conversation ended, 0 when
// no conversation could be opened. Whether the shell really deleted the
// group is looked at afterwards on disk: a group that is already gone is
// rejected too.
DWORD WINAPI deleteGroupConversation(LPVOID) {
  if (!startDdeClient()) return 0;
  if (!connectDdeServer(programManager, programManager)) {
    stopDdeClient();
    return 0;
  }
  sendDdeExecute(deleteGroupCommand);
  disconnectDdeServer();
  stopDdeClient();
  return 1;
}

// True when a conversation thread started by an earlier call is still
// running; one that has ended is let go.
bool earlierConversationRunning() {
  if (!lateConversation) return false;
  if (WaitForSingleObject(lateConversation, 0) == WAIT_TIMEOUT) return true;
  CloseHandle(lateConversation);
  lateConversation = nullptr;
  return false;
}

}  // namespace

// DdeConnect sends its first message to every top-level window and waits for
// each to answer, without a time-out: one program whose window reads no
// messages would hold it for ever. So the conversation runs on a thread of
// its own, and the caller waits for it only so long. A thread that is late
// is left to end by itself, or with the process; the caller goes on without
// DDE.
bool removeProgramGroup(GroupOverDde* how) {
  GroupOverDde ownHow;
  GroupOverDde& result = how ? *how : ownHow;
  result = GroupOverDde::timedOut;
  if (earlierConversationRunning()) return false;
  result = GroupOverDde::noConversation;
  HANDLE thread = CreateThread(nullptr, 0, deleteGroupConversation, nullptr, 0, nullptr);
  if (!thread) return false;
  DWORD conversed = 0;
  if (WaitForSingleObject(thread, conversationLimitMs) == WAIT_OBJECT_0) {
    if (!GetExitCodeThread(thread, &conversed)) conversed = 0;
    CloseHandle(thread);
  } else {
    lateConversation = thread;
    result = GroupOverDde::timedOut;
    return false;
  }
  if (conversed != 1) return false;
  result = programGroupFolderRemains() ? GroupOverDde::folderRemains : GroupOverDde::removed;
  return result == GroupOverDde::removed;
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
