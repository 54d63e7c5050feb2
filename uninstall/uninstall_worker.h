// The uninstaller's one worker thread, which does the removal and ends the
// program by posting a message to the hidden window (uninstaller_window.h).
#pragma once

#include <windows.h>

// Thread routine of the one worker; the argument is the hidden window.
DWORD WINAPI uninstallWorker(LPVOID window);

// Shows the failure box, then posts doneMessage to the window. Gives 0.
DWORD reportExtractionFailure(HWND window);
