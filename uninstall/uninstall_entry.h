// The product's entry in the list of installed programs: its uninstall key
// below HKEY_LOCAL_MACHINE (removal_outcome.h spells it), in the uninstaller's
// own registry view and, on 64-bit Windows, in the 64-bit one, where an
// installer running as a 64-bit program writes it.
#pragma once

// Deletes the key with its whole subtree in the uninstaller's own view (the
// 32-bit one on 64-bit Windows). True when the key is gone afterwards; one
// that cannot be opened for any reason but its absence is still there.
bool removeUninstallEntry();

// On 64-bit Windows, deletes the key in the 64-bit view as well, but only
// when its UninstallString names this uninstaller, `executablePath` (both
// compared in their long forms): a key there that names another program
// belongs to another installation and is left as it is. True when no key of
// this uninstaller is left in that view: it was deleted, was never there,
// names another program or none, or the system is not a 64-bit one (Windows
// 2000 and every 32-bit Windows: nothing is touched).
bool removeUninstallEntryIn64BitView(const char* executablePath);

// True when this 32-bit program runs on 64-bit Windows (IsWow64Process, where
// the system has it).
bool runsOn64BitWindows();
