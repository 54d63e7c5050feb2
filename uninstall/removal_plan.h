// The plan of what the removal of listed names tries when: after which
// listed file the directory that holds it is tried. No system call.
#pragma once

#include "uninstall_data.h"

// For each listed file, whether the directory that holds it is tried right
// after it (1) or not (0). A holding directory is tried once, after the last
// listed file it directly holds, which leaves the same tree as a try after
// every file: a directory can only be removed once it is empty, and nothing
// puts anything into it. Only another directory's try can tell the two orders
// apart, and only the try of the directory that holds it: so before each try
// of a directory, each directory inside it whose files are not all done yet
// is tried once more, after its last file listed before that try. False when
// there is no memory for the plan.
bool planDirectoryAttempts(const char* installDirectory, const UninstallNameList& files, unsigned char* attempts);
