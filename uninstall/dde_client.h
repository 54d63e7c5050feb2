// A small DDEML client: one instance, one conversation at a time.
#pragma once

#include <windows.h>
#include <ddeml.h>

// Module state of the one client instance; both zero between calls.
extern DWORD ddeInstanceId;
extern HCONV ddeConversation;

bool startDdeClient();
bool connectDdeServer(const char* serviceName, const char* topicName);
bool sendDdeExecute(const char* command);
void disconnectDdeServer();
void stopDdeClient();
HDDEDATA CALLBACK ddeClientCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);
