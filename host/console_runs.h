// The two console runs of the Java server manager, on the main thread only.
#pragma once

// "-interactive": starts the server manager (no " -service") and waits for it.
void runInteractive();
// "-interactiveShutdown": starts it, asks it to stop two minutes later and
// waits for it to end.
void runShutdownTest();
