// The service run's log. Under the Service Control Manager the host has no
// standard output or error, so its messages, and everything the Java process
// prints through the handles it inherits, would be lost. The log beside the
// executable (named by besideExecutable) takes their place. Its lines and its
// rotation rule need no system call (service_log_text.h, tested natively);
// opening it and binding the standard handles do.
#pragma once

#include <cstdint>

// When standard error is missing or invalid: moves a log over its size limit
// aside, opens the log for appending (inheritable, others may read and
// append), makes it the standard output and error of the host and of its C
// runtime, and writes the start line. True when the log is in use. Call it
// before anything is written.
bool openServiceLogWhenStandardErrorIsMissing();

// Writes the line that marks the STOPPED report; for a run whose log is in use.
void noteStoppedReport(uint32_t win32ExitCode, uint32_t serviceSpecificExitCode);
