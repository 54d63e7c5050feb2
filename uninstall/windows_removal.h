// The file operations of the removal on Windows (listed_removal.h):
// DeleteFileA, RemoveDirectoryA, GetFileAttributesA and a FindFirstFileA
// listing, with what each result means for the removal.
#pragma once

#include "listed_removal.h"

extern const RemovalOperations windowsRemoval;
