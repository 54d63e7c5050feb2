// The Windows calls that make the Java process's output pipe, and the drain's
// wait for its output or the process's end, in a file of their own so that a
// test program can link a version that logs what they are asked: Wine
// neither has remote clients to refuse nor honours a client's quality of
// service, so neither the refusal nor the client's level shows there
// otherwise; nor does a wait fail there.
#pragma once

#include <windows.h>

// CreateNamedPipeA of the pipe's one instance, inbound, `inboundBytes` of room.
HANDLE createOutputPipe(const char* name, DWORD openMode, DWORD pipeMode, DWORD inboundBytes,
                        SECURITY_ATTRIBUTES* security);
// CreateFileA of its client end, for writing, shared with no one.
HANDLE openOutputPipeClient(const char* name, SECURITY_ATTRIBUTES* security, DWORD flagsAndAttributes);
// WaitForMultipleObjects of the Java process and the pending read's event,
// whichever comes first, without a time limit.
DWORD waitForProcessOrOutput(HANDLE process, HANDLE readEvent);
