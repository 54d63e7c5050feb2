// The uninstall key in both registry views, through the registry tree's
// operations.
#include "uninstall_entry.h"

#include <windows.h>

#include "ascii_text.h"
#include "long_path.h"
#include "registry_tree.h"
#include "removal_outcome.h"
#include "service_paths.h"
#include "windows_process.h"

namespace {

// Removes the product's uninstall key, one registry view at a time. Both public removals share one
// routine that deletes the tree and then looks whether the key is still there. The uninstaller's
// own view is cleared unconditionally; the 64-bit view is touched only after the key's command has
// been read, expanded and matched to the running executable.
const char uninstallParentKey[] = ULVANE_UNINSTALL_PARENT_KEY;
const char uninstallKey[] = ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME;

// Success is judged by opening the key again, not by what the deletion reports: a key that was
// never there counts as removed, one that denies access as still present.
bool removeIn(REGSAM view) {
  HKEY parent = openRegistryPath(HKEY_LOCAL_MACHINE, uninstallParentKey, view);
  // With no key this only makes one harmless deletion attempt.
  if (parent) {
    deleteRegistryTree(parent, ULVANE_UNINSTALL_KEY_NAME, view);
    RegCloseKey(parent);
  }
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_QUERY_VALUE | view, &key);
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  return opened == ERROR_FILE_NOT_FOUND;
}

// Unreadable: there, but not to be opened, so whose it is cannot be told.
enum class Entry { Missing, Ours, Other, Unreadable };

// Whose the key in `view` is, by the program its UninstallString starts.
Entry entryIn(REGSAM view, const char* executablePath) {
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_QUERY_VALUE | view, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return Entry::Missing;
  if (opened != ERROR_SUCCESS) return Entry::Unreadable;
  char value[servicePathSize];
  DWORD type = 0, size = sizeof value - 1;
  LONG read = RegQueryValueExA(key, "UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return Entry::Other;
  value[size] = '\0';  // the stored text need not end in a zero
  char expanded[servicePathSize];
  const char* command = value;
  if (type == REG_EXPAND_SZ) {
    DWORD length = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
    if (length == 0 || length > sizeof expanded) return Entry::Other;
    command = expanded;
  }
  char program[servicePathSize];
  char longProgram[longPathSize];
  char longExecutable[longPathSize];
  if (!registeredProgramPath(command, program, sizeof program) ||
      !longPathForm(program, longProgram, sizeof longProgram) ||
      !longPathForm(executablePath, longExecutable, sizeof longExecutable))
    return Entry::Other;
  return equalsIgnoringAsciiCase(longProgram, longExecutable) ? Entry::Ours : Entry::Other;
}

}  // namespace

namespace {

bool removeOursIn(REGSAM view, const char* executablePath) {
  switch (entryIn(view, executablePath)) {
    case Entry::Ours:
      return removeIn(view);
    case Entry::Unreadable:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool removeUninstallEntry(const char* executablePath) { return removeOursIn(0, executablePath); }

bool removeUninstallEntryIn64BitView(const char* executablePath) {
  return !runsOn64BitWindows() || removeOursIn(KEY_WOW64_64KEY, executablePath);
}

