// Writes the self-removal script to the temporary directory and starts it
// hidden; returns at once. Reports nothing. The script deletes the executable
// once it can (polling about once a second, for at most about ten minutes),
// then removes the directory if it is empty, then itself. Both arguments are
// full paths; `installDirectory` ends in a backslash.
#pragma once

void startSelfRemoval(const char* executablePath, const char* installDirectory);
