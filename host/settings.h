// The host's settings: the settings file beside the executable, read line by
// line as "key: value". No system calls, so it builds and is tested natively;
// HostContext::loadSettings opens the file and feeds it through here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "path_text.h"  // besideExecutable: the settings file and the log beside the executable
#include "service_settings.h"

// A fixed-size text array of the host, with the capacity that includes its
// terminating zero.
struct TextField {
  char* text;
  size_t capacity;
};

// Copies `value` into the field when it fits (terminator included) and gives
// true; otherwise leaves the field as it was and gives false.
bool storeText(const TextField& field, const char* value);

// Blanks are isBlank's (ascii_text.h): the six ASCII white-space characters.
char* skipBlanks(char* text);
// Removes blanks at both ends; gives the start of what is left.
char* trimBlanks(char* text);

// Splits a line in place into its key and value. The key runs from the first
// non-blank character to the first colon, untrimmed at its end (so "javapath :"
// has the key "javapath "); the value is what follows that colon, trimmed at
// both ends, later colons included. Gives false, leaving *key and *value
// untouched, for a blank line, a "#" or ";" comment or a line without a colon.
// The parameter files of the server definitions share this syntax.
bool splitKeyValueLine(char* line, char** key, char** value);

// What "javapath: auto:<major>" asks for (java_runtime_choice.h): the
// major, 0 while the last "javapath" named a directory; and whether a
// non-empty "javaexe" named the executable, which then wins over the
// runtime found at the start.
struct JavaRuntimeRequest {
  uint32_t autoMajor;
  bool executableGiven;
};

// The settings fields of the host context that a line can set. Without
// `javaRuntime` a "javapath" value is always a directory.
struct SettingsFields {
  TextField javaDirectory;
  TextField javaExecutable;
  TextField homeDirectory;
  TextField classPath;
  // The registration's four keys (service_settings.h); ignored when null.
  ServiceSettings* service = nullptr;
  // "javapath: auto:<major>" (java_runtime_choice.h); ignored when null.
  JavaRuntimeRequest* javaRuntime = nullptr;
};

// MalformedJavaPath: "auto" without a major ("auto", "auto:", "auto:x").
enum class SettingsLineOutcome { Ignored, Applied, ValueTooLong, MalformedJavaPath };

// Applies one line (changed in place) to the fields. Keys "javapath",
// "javaexe", "classpath" and "homedir", and the registration's keys of
// service_settings.h, in any letter case; later lines
// replace earlier ones, and "javapath" derives the executable only while it is
// still empty. "javapath: auto:<major>" empties the directory, and the
// executable unless "javaexe" named it, for the start to fill; a later
// directory replaces it. A value that would not fit changes nothing and gives
// ValueTooLong with *rejectedKey naming the key in lower case.
SettingsLineOutcome applySettingsLine(char* line, const SettingsFields& fields, const char** rejectedKey);

// Gives the next piece of the file into `buffer` as fgets does: at most
// capacity - 1 bytes, ending after a line feed or at the end of the file,
// always terminated, nothing written after the terminator; false at the end
// of the file. A piece may hold a zero byte, and then only the text before it
// counts.
typedef bool (*SettingsPieceReader)(char* buffer, int capacity, void* source);

enum class SettingsFileOutcome { Loaded, ValueTooLong, NoJavaPath, NoClassPath, MalformedJavaPath };

// The room of one line, leading blanks not counted: twice the class path's,
// so that any value that fits its field fits the line with its key and
// blanks.
const int settingsLineCapacity = 8192;

// Applies every line in turn until one is refused (ValueTooLong, with
// *rejectedKey naming its key, or MalformedJavaPath), then checks that the required "javapath" and
// "classpath" were given. A line is read whole, however many pieces it takes,
// and no part of it is ever a line of its own: a UTF-8 byte order mark that
// starts the file is skipped (Notepad writes one), blanks before the key and
// after the value do not count against the room, and a line that does not
// fit it is ignored when it is a comment or has no known key, and refused
// when it has one (its value could fit no field). A zero byte ends what its
// line says.
SettingsFileOutcome applySettingsFile(SettingsPieceReader read, void* source, const SettingsFields& fields,
                                      const char** rejectedKey);
