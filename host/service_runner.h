// The service run: the connection to the Service Control Manager, its control
// handler and the stop watchers.
#pragma once

#include <windows.h>

void runService();
DWORD WINAPI dispatcherThread(LPVOID parameter);
void WINAPI serviceMain(DWORD argc, LPSTR* argv);
void WINAPI serviceControlHandler(DWORD control);
DWORD WINAPI stopWatcher(LPVOID parameter);
