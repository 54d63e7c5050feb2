// The uninstaller's removal: on its one worker thread after Yes, which ends the
// program by posting a message to the hidden window (uninstaller_window.h), or
// on the main thread of a silent run, which shows no box at all.
#pragma once

#include <windows.h>

// Keeps WinMain's arguments for the run, and the log that /LOG= asks for;
// called before the removal starts, on the main thread.
void takeArguments(const char* arguments);

// Thread routine of the one worker; the argument is the hidden window.
DWORD WINAPI uninstallWorker(LPVOID window);

// Shows the failure box, then posts doneMessage to the window. Gives 0.
DWORD reportExtractionFailure(HWND window);

// The whole removal with no box, on the calling thread; gives the exit code
// of removal_outcome.h: 0 when everything went, 1 when the data is missing or
// damaged (nothing is removed), 2 when something stays for good, 3010 when
// what stayed all goes when Windows restarts.
int runSilentRemoval();
