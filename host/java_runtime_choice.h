// Which installed Java runtime "javapath: auto:<major>" takes, and the listing
// that tells an administrator every one found and why it was or was not
// taken. No system calls: the registry and the files are read by
// java_runtimes.h, which fills the candidates; the rules live here.
#pragma once

#include <cstddef>
#include <cstdint>

// What a "javapath" value asks for: a directory (anything else), a runtime
// found anew at every start ("auto:<major>", "auto" in any letter case,
// blanks allowed around the colon), or a malformed request ("auto", "auto:",
// "auto:x", "auto:0"), which is refused: the newest of any major would jump
// majors silently.
enum class JavaPathForm { Directory, Automatic, MalformedAutomatic };
JavaPathForm javaPathForm(const char* value, uint32_t* major);
// The highest major that "auto:<major>" accepts.
const uint32_t highestJavaMajor = 999;

// A Java version as its numbers: "17.0.10" is 17 0 10, "17.0.4.1" is 17 0 4 1,
// and the old form "1.8.0_391" is 8 0 391 (the "1." dropped, "_" a
// separator). Reading stops at "+", "-" or a blank (a build or pre-release
// tag); a missing number counts as 0 when versions are compared.
struct JavaVersion {
  static const size_t maxParts = 6;
  uint32_t parts[maxParts];
  size_t count;
};
// False for a text that does not begin with a number, has an empty number
// ("17..1"), a number above 999999999, more than six numbers, or anything
// but a tag after them.
bool parseJavaVersion(const char* text, JavaVersion* version);
// Negative, zero or positive as `a` is lower than, equal to or higher than `b`.
int compareJavaVersions(const JavaVersion& a, const JavaVersion& b);

// The JAVA_VERSION of a runtime's `release` file (the first `length` bytes
// of it): the value of the first line whose key is exactly JAVA_VERSION,
// quoted or not, without blanks around it (a UTF-8 byte order mark that
// starts the file does not count). False when there is no such line,
// its value is empty or unclosed, or does not fit `size`.
bool releaseJavaVersion(const char* text, size_t length, char* version, size_t size);

// The registry keys runtimes register under, below HKEY_LOCAL_MACHINE, in the
// order ties go. Every subkey of `key` whose name starts with `subkeyPrefix`
// is a version; its home is the value `valueName` of that subkey with
// `subkeyTail` appended.
struct JavaRuntimeSource {
  const char* key;
  const char* subkeyPrefix;
  const char* subkeyTail;
  const char* valueName;
};
extern const JavaRuntimeSource javaRuntimeSources[];
extern const size_t javaRuntimeSourceCount;

// What the files of a candidate showed.
enum class JavaRuntimeState {
  Present,          // <home>\bin\java.exe is a program of the host's machine type
  NotLocal,         // the home is not on a local fixed drive (or not a full path)
  DirectoryGone,    // the home no longer exists
  NoJavaExe,        // the home has no bin\java.exe
  NotAProgram,      // bin\java.exe has no readable PE header
  OtherBitness,     // bin\java.exe is of the other machine type
};

struct JavaRuntimeCandidate {
  size_t source;  // index into javaRuntimeSources
  char keyName[256];
  // Without a trailing backslash, except for a drive's root.
  char home[260];
  // As read from the release file, else the key's name without its prefix.
  char versionText[64];
  bool versionFromRelease;
  bool versionKnown;
  JavaVersion version;
  JavaRuntimeState state;
};

// Fills the version of a candidate from its release file's JAVA_VERSION
// (null: none was read) or else from its key's name.
void setCandidateVersion(JavaRuntimeCandidate* candidate, const char* releaseVersion);

// The candidate taken for `major`: of those Present with a known version of
// that major, the highest version; a tie goes to the earlier source, then to
// the lower home (ASCII letters compared without their case). -1 for none.
int chooseJavaRuntime(const JavaRuntimeCandidate* candidates, size_t count, uint32_t major);

// "<home>\bin\" of a candidate, and the executable in it; false when it
// does not fit.
bool javaRuntimeBinDirectory(const JavaRuntimeCandidate& candidate, char* buffer, size_t size);

// One line per candidate, each "  <home>: version <v> (<from>), <source key>\<key name>: <why>\n",
// under a heading "Java runtimes registered now (<view>):\n", or the heading's
// "No Java runtime is registered now (<view>).\n". `major` 0 asks for no
// major (the listing beside an explicit javapath): each is then "usable" or
// its state. `chosen` is chooseJavaRuntime's answer. Cut at a line's end,
// with "  ...\n", when the buffer is too small; always terminated.
void formatJavaRuntimeListing(const JavaRuntimeCandidate* candidates, size_t count, uint32_t major, int chosen,
                              const char* view, bool truncated, char* buffer, size_t size);

// How a run names the runtime it took: "the Java runtime <home>, version
// <v>, chosen by javapath auto:<major>".
bool formatChosenJavaRuntime(const JavaRuntimeCandidate& candidate, uint32_t major, char* buffer, size_t size);

// The machine type in the PE header of a file's first `length` bytes
// (0x14c i386, 0x8664 AMD64); false when they hold no "MZ" header pointing
// at a "PE\0\0" signature within them.
bool peMachineType(const unsigned char* bytes, size_t length, uint16_t* machine);
