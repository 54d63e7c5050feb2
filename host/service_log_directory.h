// The directory of the service log that "servicelogdir" names. The service
// run opens its log before it loads its settings, so that their messages
// reach the log too; this reads the settings file for that one key first.
#pragma once

#include <cstddef>

// The value of "servicelogdir" in the settings file beside `executablePath`
// into `directory`; empty (the log beside the executable) when the file
// cannot be read, names none or no full path, or is refused before that
// line.
void readServiceLogDirectory(const char* executablePath, char* directory, size_t size);
