// The product's entry in the list of installed programs: its uninstall key
// below HKEY_LOCAL_MACHINE (removal_outcome.h spells it), in the uninstaller's
// own registry view and, on 64-bit Windows, in the 64-bit one, where an
// installer running as a 64-bit program writes it.
#pragma once

// Both views are treated alike: the key is deleted with its whole subtree
// only when its UninstallString names this uninstaller, `executablePath`
// (both compared in their long forms); a key that names another program, or
// none, belongs to another installation and is left as it is. Each gives
// true when no key of this uninstaller is left in its view: it was deleted,
// was never there, or names another program or none. A key that cannot be
// opened for any reason but its absence may be this uninstaller's and counts
// as left.

// The uninstaller's own view (the 32-bit one on 64-bit Windows).
bool removeUninstallEntry(const char* executablePath);

// On 64-bit Windows, the 64-bit view as well, where an installer running as
// a 64-bit program writes the key. True, touching nothing, when the system is
// not a 64-bit one (Windows 2000 and every 32-bit Windows).
bool removeUninstallEntryIn64BitView(const char* executablePath);
