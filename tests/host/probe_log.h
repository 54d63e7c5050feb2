// The log of host_control_probe: whole lines appended to "probe.log" beside
// the program, from any thread, by the probe and by each recording unit of
// the host's link-time seam.
#pragma once

#include <windows.h>

#include <string>

// The path of `name` in the probe's own directory.
std::string besideProbe(const char* name);
void probeLog(const std::string& line);
// Logs `line` after a call that was passed on to Windows, keeping that
// call's last error for the host to read: the log's own file calls would
// replace it.
void probeLogAfterCall(const std::string& line);
// `text` on one log line: CR and LF written as \r and \n.
std::string oneLine(const char* text);

// Whether the host has registered its control handler.
bool controlHandlerRegistered();
// Hands `control` to the handler that the host registered, as the dispatcher
// would; gives the extended handler's result, or "none" from the handler of
// Windows before Vista.
std::string deliverControl(DWORD control);
