// Writes the self-removal script to the temporary directory and starts it
// hidden; returns at once. Reports nothing.
#pragma once

void startSelfRemoval(const char* executablePath, const char* installDirectory);
