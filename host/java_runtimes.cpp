/*
 * Fills a survey with the Java runtimes registered under HKEY_LOCAL_MACHINE and checks the files
 * of each. surveyJavaRuntimes walks the source table in order; surveySource enumerates the subkeys
 * of one source and reads each home, and examine then settles its state and version. The registry
 * view and the expected machine type both follow the host's own bitness. A registered key without
 * a usable home value is left out, whereas one whose files fail a check stays in with the state
 * that says why.
 */
#include "java_runtimes.h"

#include "ascii_text.h"
#include "windows_version.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

#ifdef _WIN64
// The machine type and the view go together: a host looks in the registry view of its own bitness
// and accepts a java.exe of that bitness only.
const WORD hostMachine = IMAGE_FILE_MACHINE_AMD64;
const REGSAM ownView = KEY_WOW64_64KEY;
#else
const WORD hostMachine = IMAGE_FILE_MACHINE_I386;
const REGSAM ownView = KEY_WOW64_32KEY;
#endif

// Windows 2000 knows one view and no view flags: a plain open there.
REGSAM viewFlag() { return windowsVersionAtLeast(5, 1) ? ownView : 0; }

// A string value of at most size - 1 characters, environment references
// expanded for REG_EXPAND_SZ; false for any other type or a longer text.
bool readTextValue(HKEY key, const char* name, char* text, size_t size) {
  // Registry strings may lack a terminator. At most 260 bytes are asked for, which leaves the last
  // of the 261 for the one written below.
  char raw[MAX_PATH + 1] = {};
  DWORD type = 0, bytes = sizeof raw - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(raw), &bytes) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  raw[bytes < sizeof raw ? bytes : sizeof raw - 1] = '\0';
  if (type == REG_EXPAND_SZ) {
    DWORD length = ExpandEnvironmentStringsA(raw, text, static_cast<DWORD>(size));
    // The returned length counts the terminator, and exceeds `size` when the expansion did not
    // fit.
    return length > 0 && length <= size;
  }
  size_t length = strlen(raw);
  if (length >= size) return false;
  memcpy(text, raw, length + 1);
  return true;
}

// The home as a directory name: blanks and backslashes off its end, but a
// drive's root keeps its backslash.
void normaliseHome(char* home) {
  size_t length = strlen(home);
  while (length > 0 && (home[length - 1] == ' ' || home[length - 1] == '\\')) --length;
  // For "D:\" the loop stops at "D:", and the backslash still stands behind it in the buffer;
  // counting it in again restores the root.
  if (length == 2 && home[1] == ':') ++length;
  home[length] = '\0';
}

bool onLocalDrive(const char* home) {
  char letter = home[0];
  // Network paths and relative ones fail here. The tests run left to right and stop at the first
  // failure, so a short text is not read past its end.
  bool drive = ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && home[1] == ':' &&
               home[2] == '\\';
  if (!drive) return false;
  char root[] = {letter, ':', '\\', '\0'};
  UINT type = GetDriveTypeA(root);
  return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

bool isDirectory(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first bytes of a file, at most `size`; 0 when it cannot be read.
size_t readFileStart(const char* path, void* buffer, DWORD size) {
  // Full sharing, deletion included, so that reading does not stand in the way of an installer
  // replacing the file.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD read = 0;
  if (!ReadFile(file, buffer, size, &read, nullptr)) read = 0;
  CloseHandle(file);
  return read;
}

bool joined(char* buffer, size_t size, const char* directory, const char* name) {
  // `directory` must not be empty, since its last character is read; both callers get here only
  // with a home that passed onLocalDrive.
  int written = snprintf(buffer, size, "%s%s%s", directory, directory[strlen(directory) - 1] == '\\' ? "" : "\\", name);
  return written > 0 && static_cast<size_t>(written) < size;
}

JavaRuntimeState checkFiles(const char* home) {
  // The drive is judged before any file is touched, so a home on a network drive costs no wait for
  // its server.
  if (!onLocalDrive(home)) return JavaRuntimeState::NotLocal;
  if (!isDirectory(home)) return JavaRuntimeState::DirectoryGone;
  char java[MAX_PATH + 16];
  if (!joined(java, sizeof java, home, "bin\\java.exe") || !isFile(java)) return JavaRuntimeState::NoJavaExe;
  unsigned char header[4096];
  uint16_t machine = 0;
  // A file that cannot be read gives length 0, which peMachineType refuses without looking at the
  // unset header bytes.
  if (!peMachineType(header, readFileStart(java, header, sizeof header), &machine))
    return JavaRuntimeState::NotAProgram;
  return machine == hostMachine ? JavaRuntimeState::Present : JavaRuntimeState::OtherBitness;
}

void examine(JavaRuntimeCandidate* candidate) {
  normaliseHome(candidate->home);
  candidate->state = checkFiles(candidate->home);
  char release[MAX_PATH + 16];
  char text[16384];
  char version[sizeof candidate->versionText];
  // The release file is read even when java.exe is missing or of the other bitness, so that the
  // listing can still name the version. `joined` must stay before the read, as it fills the path.
  bool fromRelease = candidate->state != JavaRuntimeState::NotLocal &&
                     candidate->state != JavaRuntimeState::DirectoryGone &&
                     joined(release, sizeof release, candidate->home, "release") &&
                     releaseJavaVersion(text, readFileStart(release, text, sizeof text), version, sizeof version);
  setCandidateVersion(candidate, fromRelease ? version : nullptr);
}

void surveySource(size_t index, REGSAM view, JavaRuntimeSurvey* survey) {
  const JavaRuntimeSource& source = javaRuntimeSources[index];
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, source.key, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // Reset for every key, because the call replaces it with the length of the name found.
    DWORD length = sizeof name;
    LONG result = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    if (!startsWithIgnoringAsciiCase(name, source.subkeyPrefix)) continue;
    char path[sizeof name + 32];
    snprintf(path, sizeof path, "%s%s", name, source.subkeyTail);
    HKEY version = nullptr;
    if (RegOpenKeyExA(key, path, 0, KEY_QUERY_VALUE | view, &version) != ERROR_SUCCESS) continue;
    // Asked only once a further matching key has been opened, so a survey that is exactly full is
    // not marked as truncated.
    if (survey->count == JavaRuntimeSurvey::capacity) {
      survey->truncated = true;
      RegCloseKey(version);
      break;
    }
    // The slot is filled in place and counts only at the end of the round. A key without a home
    // leaves it to the next one, so it is cleared first.
    JavaRuntimeCandidate* candidate = &survey->candidates[survey->count];
    *candidate = JavaRuntimeCandidate();
    bool home = readTextValue(version, source.valueName, candidate->home, sizeof candidate->home);
    RegCloseKey(version);
    if (!home || candidate->home[0] == '\0') continue;
    candidate->source = index;
    memcpy(candidate->keyName, name, strlen(name) + 1);
    examine(candidate);
    ++survey->count;
  }
  RegCloseKey(key);
}

}  // namespace

void surveyJavaRuntimes(JavaRuntimeSurvey* survey) {
  // Both are reset here, so the same survey can be filled again.
  survey->count = 0;
  survey->truncated = false;
  REGSAM view = viewFlag();
  for (size_t i = 0; i < javaRuntimeSourceCount; ++i) surveySource(i, view, survey);
}

// Names the view that `ownView` selects for the heading of the listing; the two must change
// together.
const char* surveyedRegistryView() {
#ifdef _WIN64
  return "HKLM, 64-bit view";
#else
  return "HKLM, 32-bit view";
#endif
}
