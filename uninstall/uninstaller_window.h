// UlvaneUninstall: a hidden window carries the message loop and owns the
// message boxes; one worker thread does the removal and ends the program by
// posting a message to the window (uninstall_worker.h). What it removes is in
// listed_removal.h, in which order in removal_plan.h.
#pragma once

#include <windows.h>

// Registered before WinMain runs, start first; only read after that.
extern const UINT startMessage;  // ask for confirmation and start
extern const UINT doneMessage;   // the worker has given up; end the program

LRESULT CALLBACK uninstallerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
