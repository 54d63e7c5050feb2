// One line of the host's settings file: a key, a colon and a value.
#pragma once

#include "host_text.h"

// Splits a line in place into its key and value. The key runs from the first
// non-blank character to the first colon, untrimmed at its end (so "javapath :"
// has the key "javapath "); the value is what follows that colon, trimmed at
// both ends, later colons included. Gives false, leaving *key and *value
// untouched, for a blank line, a "#" or ";" comment or a line without a colon.
// The parameter files of the server definitions share this syntax.
bool splitKeyValueLine(char* line, char** key, char** value);

// The settings fields of the host context that a line can set.
struct SettingsFields {
  TextField javaDirectory;
  TextField javaExecutable;
  TextField homeDirectory;
  TextField classPath;
};

enum class SettingsLineOutcome { Ignored, Applied, ValueTooLong };

// Applies one line (changed in place) to the fields. Keys "javapath",
// "javaexe", "classpath" and "homedir", in any letter case; later lines
// replace earlier ones, and "javapath" derives the executable only while it is
// still empty. A value that would not fit changes nothing and gives
// ValueTooLong with *rejectedKey naming the key in lower case.
SettingsLineOutcome applySettingsLine(char* line, const SettingsFields& fields, const char** rejectedKey);
