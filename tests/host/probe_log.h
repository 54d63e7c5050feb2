// The log of host_control_probe: whole lines appended to "probe.log" beside
// the program, from any thread.
#pragma once

#include <string>

// The path of `name` in the probe's own directory.
std::string besideProbe(const char* name);
void probeLog(const std::string& line);
