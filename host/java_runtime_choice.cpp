/*
 * Reads a javapath setting, turns version texts into comparable numbers, picks the best registered
 * runtime of a major and words the outcome for an administrator. A candidate comes in with its
 * source, key name, home and state; setCandidateVersion adds the version, chooseJavaRuntime
 * answers with an index, and formatJavaRuntimeListing takes that index back to mark the line that
 * was taken. The source number of a candidate indexes javaRuntimeSources, so that table supplies
 * the prefix to strip, the key shown in the listing and the order of ties. Nothing is kept between
 * calls; results go into the caller's buffers.
 */
#include "java_runtime_choice.h"

#include "ascii_text.h"
#include "little_endian.h"

#include <cstdio>
#include <cstring>

JavaPathForm javaPathForm(const char* value, uint32_t* major) {
  if (!startsWithIgnoringAsciiCase(value, "auto")) return JavaPathForm::Directory;
  const char* at = value + 4;
  while (isBlank(*at)) ++at;
  if (*at == '\0') return JavaPathForm::MalformedAutomatic;
  // "autoexec", "auto x": a directory as ever.
  if (*at != ':') return at == value + 4 ? JavaPathForm::Directory : JavaPathForm::MalformedAutomatic;
  ++at;
  while (isBlank(*at)) ++at;
  uint32_t number = 0;
  const char* digits = at;
  for (; *at >= '0' && *at <= '9'; ++at) {
    number = number * 10 + static_cast<uint32_t>(*at - '0');
    // Tested after every digit, so the number cannot overflow however many digits follow:
    // "auto:1000" ends here at its fourth digit, while "auto:0017" still gives 17.
    if (number > highestJavaMajor) return JavaPathForm::MalformedAutomatic;
  }
  while (isBlank(*at)) ++at;
  // `major` is written only past this point; a refused value leaves the caller's number as it was.
  if (at == digits || *at != '\0' || number == 0) return JavaPathForm::MalformedAutomatic;
  *major = number;
  return JavaPathForm::Automatic;
}

bool parseJavaVersion(const char* text, JavaVersion* version) {
  JavaVersion read = {};
  const char* at = text;
  for (;;) {
    // Each round needs a digit first, which refuses an empty text, "17..1" and a trailing
    // separator as in "17.".
    if (*at < '0' || *at > '9') return false;
    if (read.count == JavaVersion::maxParts) return false;
    uint32_t number = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      number = number * 10 + static_cast<uint32_t>(*at - '0');
      if (number > 999999999u) return false;
    }
    read.parts[read.count++] = number;
    if (*at != '.' && *at != '_') break;
    ++at;
  }
  if (*at != '\0' && *at != '+' && *at != '-' && !isBlank(*at)) return false;
  // "1.8.0_391" is Java 8; a lone "1" stays as it is.
  if (read.count > 1 && read.parts[0] == 1) {
    // The ranges overlap, hence memmove: 1 8 0 391 becomes 8 0 391 with a count of 3. The old last
    // number stays in the array beyond the count, so readers must go by `count`.
    memmove(read.parts, read.parts + 1, (read.count - 1) * sizeof read.parts[0]);
    --read.count;
  }
  *version = read;
  return true;
}

int compareJavaVersions(const JavaVersion& a, const JavaVersion& b) {
  size_t count = a.count > b.count ? a.count : b.count;
  for (size_t i = 0; i < count; ++i) {
    // Numbers past a version's count are taken as 0, so "17" equals "17.0.0" and is lower than
    // "17.0.1".
    uint32_t x = i < a.count ? a.parts[i] : 0;
    uint32_t y = i < b.count ? b.parts[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool releaseJavaVersion(const char* text, size_t length, char* version, size_t size) {
  // The equals sign belongs to the key, so a line such as JAVA_VERSION_DATE="..." does not match.
  // A line with blanks before the key does not match either.
  static const char key[] = "JAVA_VERSION=";
  const size_t keyLength = sizeof key - 1;
  // A UTF-8 byte order mark, as an editor may leave, is no part of the key.
  size_t first = length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  for (size_t start = first; start < length;) {
    size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    if (end - start >= keyLength && memcmp(text + start, key, keyLength) == 0) {
      size_t from = start + keyLength, to = end;
      while (from < to && isBlank(text[from])) ++from;
      while (to > from && isBlank(text[to - 1])) --to;
      if (from < to && text[from] == '"') {
        // A lone quote would otherwise serve as both the opening and the closing one, and `from`
        // would pass `to`.
        if (to - from < 2 || text[to - 1] != '"') return false;
        ++from;
        --to;
      }
      // The first matching line decides: a bad value ends the search instead of trying later
      // lines. A zero byte inside is refused because the copy would end there as a C string.
      if (from == to || to - from >= size || memchr(text + from, '\0', to - from)) return false;
      memcpy(version, text + from, to - from);
      version[to - from] = '\0';
      return true;
    }
    // On a last line without a newline `end` equals `length`, so this steps past it and the loop
    // ends.
    start = end + 1;
  }
  return false;
}

// The order matters twice: candidates hold an index into this table, and at equal versions the
// lower index wins. Moving a row changes which runtime a tie takes.
const JavaRuntimeSource javaRuntimeSources[] = {
    {"SOFTWARE\\JavaSoft\\JDK", "", "", "JavaHome"},
    {"SOFTWARE\\JavaSoft\\JRE", "", "", "JavaHome"},
    {"SOFTWARE\\JavaSoft\\Java Development Kit", "", "", "JavaHome"},
    {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "", "", "JavaHome"},
    {"SOFTWARE\\Eclipse Adoptium\\JDK", "", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Eclipse Adoptium\\JRE", "", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Microsoft\\JDK", "", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Azul Systems\\Zulu", "zulu-", "", "InstallationPath"},
    {"SOFTWARE\\BellSoft\\Liberica", "jdk-", "", "InstallationPath"},
};
const size_t javaRuntimeSourceCount = sizeof javaRuntimeSources / sizeof javaRuntimeSources[0];

namespace {

// The text is appended to what the buffer holds, so it is emptied first; `size` must be at least
// 1.
void copyCut(char* to, size_t size, const char* from) {
  to[0] = '\0';
  appendText(to, size, from);
}

int compareIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Compared as unsigned bytes, so characters above 127 sort after the ASCII ones whatever the
    // sign of char.
    unsigned char x = static_cast<unsigned char>(foldAsciiCase(*a));
    unsigned char y = static_cast<unsigned char>(foldAsciiCase(*b));
    if (x != y || !x) return x - y;
  }
}

// A strict order: two candidates equal in version, source and home are not before each other, so
// the choice keeps the one it met first.
bool takenBefore(const JavaRuntimeCandidate& a, const JavaRuntimeCandidate& b) {
  int byVersion = compareJavaVersions(a.version, b.version);
  if (byVersion != 0) return byVersion > 0;
  if (a.source != b.source) return a.source < b.source;
  return compareIgnoringAsciiCase(a.home, b.home) < 0;
}

const char* stateText(JavaRuntimeState state) {
  switch (state) {
    case JavaRuntimeState::Present:
      return "usable";
    case JavaRuntimeState::NotLocal:
      return "not on a local drive";
    case JavaRuntimeState::DirectoryGone:
      return "directory gone";
    case JavaRuntimeState::NoJavaExe:
      return "no bin\\java.exe";
    case JavaRuntimeState::NotAProgram:
      return "bin\\java.exe is no Windows program";
    case JavaRuntimeState::OtherBitness:
      return "other bitness";
  }
  // Outside the switch, which has no default, so that a compiler can warn when a new state gets no
  // text here.
  return "unknown";
}

// Why a candidate was or was not taken for `major` (0: no major asked).
void reasonText(const JavaRuntimeCandidate& c, uint32_t major, bool chosen, char* buffer, size_t size) {
  buffer[0] = '\0';
  if (chosen) {
    // The order of these tests decides what is reported. With 17 asked, a Java 11 whose directory
    // is gone reads "other major (11)", since its state had no part in the decision.
    appendText(buffer, size, "taken");
  } else if (major && c.versionKnown && c.version.parts[0] != major) {
    appendText(buffer, size, "other major (");
    appendNumber(buffer, size, c.version.parts[0]);
    appendText(buffer, size, ")");
  } else if (c.state != JavaRuntimeState::Present) {
    appendText(buffer, size, stateText(c.state));
  } else if (!c.versionKnown) {
    appendText(buffer, size, "no version known");
  } else if (major) {
    // Usable and of the right major, yet not chosen: it has a lower version, or the same version
    // and lost the tie.
    appendText(buffer, size, "not the highest of major ");
    appendNumber(buffer, size, major);
  } else {
    appendText(buffer, size, "usable");
  }
}

}  // namespace

// The candidate's source and key name must be set before this call. Without a release version, the
// key "zulu-17" of the Zulu source gives the text "17".
void setCandidateVersion(JavaRuntimeCandidate* candidate, const char* releaseVersion) {
  const JavaRuntimeSource& source = javaRuntimeSources[candidate->source];
  candidate->versionFromRelease = releaseVersion != nullptr;
  const char* text = releaseVersion;
  if (!text) {
    size_t prefix = strlen(source.subkeyPrefix);
    text = candidate->keyName + (startsWithIgnoringAsciiCase(candidate->keyName, source.subkeyPrefix) ? prefix : 0);
  }
  copyCut(candidate->versionText, sizeof candidate->versionText, text);
  // Parses the whole text and not the copy, which has only the 64 bytes of versionText. On failure
  // the candidate's version keeps its former value, so versionKnown must be asked first.
  candidate->versionKnown = parseJavaVersion(text, &candidate->version);
}

int chooseJavaRuntime(const JavaRuntimeCandidate* candidates, size_t count, uint32_t major) {
  int chosen = -1;
  for (size_t i = 0; i < count; ++i) {
    const JavaRuntimeCandidate& c = candidates[i];
    // The first number may be read only after versionKnown: a parsed version has at least one.
    if (c.state != JavaRuntimeState::Present || !c.versionKnown || c.version.parts[0] != major) continue;
    if (chosen < 0 || takenBefore(c, candidates[chosen])) chosen = static_cast<int>(i);
  }
  return chosen;
}

bool javaRuntimeBinDirectory(const JavaRuntimeCandidate& candidate, char* buffer, size_t size) {
  size_t length = strlen(candidate.home);
  bool root = length > 0 && candidate.home[length - 1] == '\\';
  // The closing backslash lets a file name be appended directly: "C:\jdk" gives "C:\jdk\bin\" and
  // the root "C:\" gives "C:\bin\".
  int written = snprintf(buffer, size, "%s%sbin\\", candidate.home, root ? "" : "\\");
  if (written < 0 || static_cast<size_t>(written) >= size) {
    if (size) buffer[0] = '\0';
    return false;
  }
  return true;
}

void formatJavaRuntimeListing(const JavaRuntimeCandidate* candidates, size_t count, uint32_t major, int chosen,
                              const char* view, bool truncated, char* buffer, size_t size) {
  if (!size) return;
  static const char cut[] = "  ...\n";
  int written = count ? snprintf(buffer, size, "Java runtimes registered now (%s):\n", view)
                      : snprintf(buffer, size, "No Java runtime is registered now (%s).\n", view);
  if (written < 0 || static_cast<size_t>(written) >= size) {
    buffer[0] = '\0';
    return;
  }
  size_t used = static_cast<size_t>(written);
  for (size_t i = 0; i < count; ++i) {
    const JavaRuntimeCandidate& c = candidates[i];
    char reason[64];
    reasonText(c, major, static_cast<int>(i) == chosen, reason, sizeof reason);
    const JavaRuntimeSource& source = javaRuntimeSources[c.source];
    // Enough for the longest case: "version ", 63 characters of text and " (release file)" make
    // 86, and the terminator 87.
    char version[96];
    if (c.versionKnown)
      snprintf(version, sizeof version, "version %s (%s)", c.versionText,
               c.versionFromRelease ? "release file" : "key name");
    else
      snprintf(version, sizeof version, "version unknown");
    // The line goes in whole, with room left for the mark of a cut.
    char* at = buffer + used;
    size_t room = size - used;
    written = snprintf(at, room, "  %s: %s, HKLM\\%s\\%s%s: %s\n", c.home, version, source.key, c.keyName,
                       source.subkeyTail, reason);
    // `cut` takes 7 bytes with its terminator. With 100 bytes of room a line of 93 characters
    // still goes in and leaves exactly those 7; one of 94 is taken back by ending the text where
    // it began.
    if (written < 0 || static_cast<size_t>(written) + sizeof cut > room) {
      *at = '\0';
      truncated = true;
      break;
    }
    used += static_cast<size_t>(written);
  }
  // Set either by the caller, whose survey was full, or by the loop above. The copy brings its own
  // terminator; after a heading that nearly fills the buffer there may be no room, and the mark is
  // left out.
  if (truncated && size - used >= sizeof cut) memcpy(buffer + used, cut, sizeof cut);
}

bool formatChosenJavaRuntime(const JavaRuntimeCandidate& candidate, uint32_t major, char* buffer, size_t size) {
  int written = snprintf(buffer, size, "the Java runtime %s, version %s, chosen by javapath auto:%lu", candidate.home,
                         candidate.versionText, static_cast<unsigned long>(major));
  if (written < 0 || static_cast<size_t>(written) >= size) {
    if (size) buffer[0] = '\0';
    return false;
  }
  return true;
}

bool peMachineType(const unsigned char* bytes, size_t length, uint16_t* machine) {
  // The length test comes first, so an empty read touches no byte. The DOS header is 0x40 bytes
  // long and holds the offset of the PE header at 0x3C.
  if (length < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  uint32_t offset = readLittleEndian32(bytes + 0x3C);
  // The offset comes from the file and may be anything; comparing it with `length` first keeps the
  // subtraction from wrapping. Six bytes are needed, four of signature and two of machine type: in
  // 4096 bytes, 4090 is the last offset accepted.
  if (offset > length || length - offset < 6) return false;
  if (memcmp(bytes + offset, "PE\0\0", 4) != 0) return false;
  *machine = readLittleEndian16(bytes + offset + 4);
  return true;
}
