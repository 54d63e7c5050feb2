// The paths the uninstaller removes, formed below the directory of its
// executable, and the checks that keep them there.
#include <cstring>

#include "ascii_text.h"
#include "path_text.h"
#include "removal_paths.h"

bool installDirectoryOf(const char* executablePath, char* directory, size_t size) {
  return directoryOfPath(executablePath, true, directory, size);
}

bool formRemovalPath(const char* installDirectory, const char* name, char* path, size_t size) {
  if (size == 0) return false;
  // Emptied before the checks, so each failure below leaves no usable path behind.
  path[0] = '\0';
  if (!isSafeRelativeName(name)) return false;
  size_t directoryLength = strlen(installDirectory);
  bool addBackslash = directoryLength == 0 || installDirectory[directoryLength - 1] != '\\';
  // Otherwise the separator would be doubled. Only one backslash is dropped, and a leading '/'
  // stays.
  if (name[0] == '\\') ++name;
  size_t nameLength = strlen(name);
  size_t total = directoryLength + (addBackslash ? 1 : 0) + nameLength;
  // The total leaves out the terminating zero, so 260 bytes take a path of 259 characters at most.
  if (total >= size) return false;
  memcpy(path, installDirectory, directoryLength);
  if (addBackslash) path[directoryLength++] = '\\';
  memcpy(path + directoryLength, name, nameLength);
  path[total] = '\0';
  return true;
}

bool hasCmdSuffix(const char* path) { return endsWithIgnoringAsciiCase(path, ".cmd"); }

bool switchToBatCompanion(char* path) {
  if (!hasCmdSuffix(path)) return false;
  // Both endings have four characters, so the terminating zero stays in place.
  memcpy(path + strlen(path) - 4, ".bat", 4);
  return true;
}

size_t directoriesToCheckForLinks(const char* installDirectory, const char* path, const char* checkedDirectory,
                                  size_t* ends) {
  // Where the name begins: after the install directory and the backslash
  // that formRemovalPath adds when it has none.
  size_t start = strlen(installDirectory);
  if (start == 0 || installDirectory[start - 1] != '\\') ++start;
  size_t length = strlen(path);
  size_t known = strlen(checkedDirectory);
  // The checked directory counts only as a whole leading part of this path; without the separator
  // test "C:\App\bin" would also match "C:\App\binary\x" and a directory would go unchecked. When
  // it does not match, 0 makes the loop take them all.
  if (known <= start || known >= length || !isPathSeparator(path[known]) ||
      !equalsIgnoringAsciiCase(path, checkedDirectory, known))
    known = 0;
  size_t count = 0;
  // For "C:\App\" and "C:\App\a\\b\c.txt" the ends are 8 and 11; the second of the doubled
  // separators is passed over. With "C:\App\a" already checked, only 11 is left.
  for (size_t i = start + 1; i < length; ++i)
    if (isPathSeparator(path[i]) && !isPathSeparator(path[i - 1]) && i > known && count < maxLinkChecks) ends[count++] = i;
  return count;
}

bool holdingDirectoryToRemove(const char* path, const char* installDirectory, char* directory, size_t size) {
  if (size == 0) return false;
  directory[0] = '\0';
  const char* lastBackslash = strrchr(path, '\\');
  if (!lastBackslash) return false;
  // The directory with its trailing backslash is what is compared.
  size_t withBackslash = static_cast<size_t>(lastBackslash - path) + 1;
  // Equal lengths are required first, so a directory below the install directory does not match by
  // its beginning. The install directory must end in its backslash to be recognised.
  if (withBackslash == strlen(installDirectory) && equalsIgnoringAsciiCase(path, installDirectory, withBackslash))
    return false;
  return directoryOfPath(path, false, directory, size);
}

bool formAsideName(const char* path, unsigned number, char* aside, size_t size) {
  if (size == 0) return false;
  aside[0] = '\0';
  const char* lastBackslash = strrchr(path, '\\');
  if (!lastBackslash) return false;
  char digits[12];
  char* at = digits + sizeof digits - 1;
  *at = '\0';
  // Written backwards from the end of the buffer, so the digits are already in reading order at
  // `at`.
  do *--at = static_cast<char>('0' + number % 10);
  while (number /= 10);
  static const char prefix[] = "~UlvaneRemoved";
  static const char suffix[] = ".tmp";
  size_t directory = static_cast<size_t>(lastBackslash - path) + 1;
  // Each sizeof counts the literal's zero, hence the 1 taken off. "C:\App\x.dll" with number 3
  // gives "C:\App\~UlvaneRemoved3.tmp".
  size_t length = directory + (sizeof prefix - 1) + strlen(at) + (sizeof suffix - 1);
  if (length >= size) return false;
  memcpy(aside, path, directory);
  memcpy(aside + directory, prefix, sizeof prefix - 1);
  memcpy(aside + directory + sizeof prefix - 1, at, strlen(at));
  // Here the suffix is copied with its zero, which ends the name.
  memcpy(aside + length - (sizeof suffix - 1), suffix, sizeof suffix);
  return true;
}
