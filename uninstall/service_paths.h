// What the uninstaller reads of the product's service "UlvaneServerManager"
// and its source of Application events: they are the product's only when what
// they name lies inside the install directory. Deciding that takes no system
// call, so it builds and is tested without Windows; the removal itself, which
// asks the Service Control Manager, is in service_removal.h.
#pragma once

#include <cstddef>

#include "registered_program.h"  // registeredProgramPath: the program a registration starts

// Capacity of a registered program path and of an event message file list,
// each with its terminating zero.
const size_t servicePathSize = 1024;

// `path` names something inside `directory` as Windows resolves paths: ASCII
// letters compared without case, '\' and '/' alike, a run of separators as
// one (except the leading ones of a share path, compared as they are), whole
// components only; and what follows the directory cannot lead out of it
// again (no ".." component, no colon). The directory itself is not inside it.
bool liesInsideDirectory(const char* path, const char* directory);

// The same test, giving what follows the directory in `path` (its name
// relative to the directory, separators after the directory skipped), or
// null when `path` does not lie inside it.
const char* nameInsideDirectory(const char* path, const char* directory);

// The log files that the host at `hostName` writes beside itself: its name
// with the extension replaced by ".log", and the old copy ".log.1" that the
// log becomes when it grows too large. False, with both empty, when either
// would not fit `size` bytes.
bool hostLogNames(const char* hostName, char* log, char* rotated, size_t size);

// An event message file value (after its environment strings are expanded):
// one file or several separated by ';', as the event log reads it. True when
// it names at least one file and every one of them lies inside `directory`.
bool messageFilesInsideDirectory(const char* files, const char* directory);
