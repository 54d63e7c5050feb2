// The job that holds the Java process and every process it starts, so that a
// forced end leaves none of the server manager's own servers behind (they
// would keep their ports bound and the next start of the service would fail).
#pragma once

#include <windows.h>

// Puts the Java process, created suspended, into a job of its own, then lets
// it run. When no job can be made or the process cannot be put in it, it
// simply runs; a forced end then ends the Java process alone.
void runInJob(HANDLE process, HANDLE thread);

// Ends the Java process by force with exit code 0: the whole job when the
// process is in it, otherwise the Java process alone. Nothing without a Java
// process.
void endJavaProcessByForce();
