// A whole settings file, as the lines the host's text-mode reader gives it.
#pragma once

#include "settings_line.h"

// Gives the next piece of the file into `buffer` as fgets does: at most
// capacity - 1 bytes, ending after a line feed or at the end of the file,
// always terminated; false at the end of the file. A piece may hold a zero
// byte, and then only the text before it counts.
typedef bool (*SettingsPieceReader)(char* buffer, int capacity, void* source);

enum class SettingsFileOutcome { Loaded, ValueTooLong, NoJavaPath, NoClassPath };

// The room of one piece: a line longer than 4095 characters is read, and
// applied, as several lines.
const int settingsPieceCapacity = 4096;

// Applies every piece in turn until one is refused (ValueTooLong, with
// *rejectedKey naming its key), then checks that the required "javapath" and
// "classpath" were given.
SettingsFileOutcome applySettingsFile(SettingsPieceReader read, void* source, const SettingsFields& fields,
                                      const char** rejectedKey);
