// The program group removal: a small client of the Dynamic Data Exchange
// Management Library (one instance, one conversation at a time) and the one
// command it sends to the shell's Program Manager.
#pragma once

#include <windows.h>
#include <ddeml.h>

// Deletes the product's Program Manager group "Ulvane" over DDE (service and
// topic "PROGMAN"), on a thread of its own that is waited for at most about
// 8 seconds: the execute's 5 seconds and room for the connection, which a
// window that reads no messages can hold up for ever. True when the group is
// gone: the command was sent and no folder of the group remains in either
// Programs folder (program_group_folders.h). False when no conversation
// could be opened (no shell that answers, as for a run as SYSTEM with no one
// logged on), when it ran out of time, or when a folder of the group
// remains: the caller then removes the group's folders itself. While a
// conversation that ran out of time still runs, a new call starts none and
// gives false. `how`, when given, tells which of these it was, for the log.
enum class GroupOverDde { removed, noConversation, timedOut, folderRemains };
bool removeProgramGroup(GroupOverDde* how = nullptr);

bool startDdeClient();
bool connectDdeServer(const char* serviceName, const char* topicName);
// False, and nothing sent, for a command of more than 1,021 characters.
bool sendDdeExecute(const char* command);
void disconnectDdeServer();
void stopDdeClient();
HDDEDATA CALLBACK ddeClientCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// The client's module state, for looking at only: both zero between calls
// whose conversation ended in time.
DWORD ddeClientInstance();
HCONV ddeClientConversation();
