// Writing the self-removal script of removal_script.h into a new file in the
// Windows directory's Temp (TMP where that is missing or no real directory),
// and starting it hidden: writing its file is writeRemovalScript, and writing
// and starting it startSelfRemoval.
#pragma once

#include <cstddef>

#include "removal_script.h"

// Room for the script's full path.
const size_t scriptPathSize = 256;

// Writes the script and starts it hidden with the system's command
// interpreter (scriptCommandLine); returns at once. True when the script was
// written and started; false when either failed (a script that was written
// but not started is deleted again), so that the uninstaller and its
// directory stay. `scriptPath` (scriptPathSize bytes, may be null) gets the
// script's full path, "" when none was written or it was deleted again. The
// script polls about once a second, for at most about ten minutes. Both
// arguments are full paths; `installDirectory` ends in a backslash.
bool startSelfRemoval(const char* executablePath, const char* installDirectory, char* scriptPath = nullptr);

// Writes the script for the two paths (see startSelfRemoval), with the
// default wait, into a new file
// at the first script path of `baseName` (as chooseScriptPath) that `exists`
// does not find and that can be created as a new file: the file is created
// exclusively, never opened if it exists, so a file that someone put there
// after the test is left as it is and the next suffix is tried. Gives the
// script's full path in `scriptPath` (256 bytes). The file's DACL is its own
// (private_file_security.h), and the script pauses with the system's ping by
// its full path. False, with nothing left behind, when no candidate could be
// created, the DACL or the system directory could not be had, or the script
// not written whole.
bool writeRemovalScript(const char* executablePath, const char* installDirectory, const char* baseName,
                        PathExistsFunction exists, void* context, char* scriptPath, size_t size);
