// The service run's calls to the Service Control Manager: the dispatcher, the
// registration of the control handler and the status reports. A test program
// links a recording version of this file in its place (seeing every report
// and which handler was registered) while everything else is the host's own.
#pragma once

#include <windows.h>

BOOL startServiceDispatcher(const SERVICE_TABLE_ENTRYA* table);
// RegisterServiceCtrlHandlerA, the handler of Windows before Vista.
SERVICE_STATUS_HANDLE registerServiceControlHandler(const char* serviceName, LPHANDLER_FUNCTION handler);
// RegisterServiceCtrlHandlerExA, the handler that can be sent PRESHUTDOWN.
SERVICE_STATUS_HANDLE registerServiceControlHandlerEx(const char* serviceName, LPHANDLER_FUNCTION_EX handler);
BOOL setServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);
