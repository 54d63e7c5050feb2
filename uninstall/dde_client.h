// The program group removal: a small client of the Dynamic Data Exchange
// Management Library (one instance, one conversation at a time) and the one
// command it sends to the shell's Program Manager.
#pragma once

#include <windows.h>
#include <ddeml.h>

// Deletes the product's Program Manager group "Ulvane" over DDE (service and
// topic "PROGMAN"). False when no conversation could be opened (no shell that
// answers, as for a run as SYSTEM with no one logged on): the caller then
// removes the group's folders itself. Whether the shell carried the command
// out is not looked at; the uninstall goes on either way.
bool removeProgramGroup();

bool startDdeClient();
bool connectDdeServer(const char* serviceName, const char* topicName);
// False, and nothing sent, for a command of more than 1,021 characters.
bool sendDdeExecute(const char* command);
void disconnectDdeServer();
void stopDdeClient();
HDDEDATA CALLBACK ddeClientCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// The client's module state, for looking at only: both zero between calls.
DWORD ddeClientInstance();
HCONV ddeClientConversation();
