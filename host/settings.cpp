#include "settings.h"

#include "ascii_text.h"

#include <cstring>

bool storeText(const TextField& field, const char* value) {
  size_t length = strlen(value);
  if (length >= field.capacity) return false;
  memcpy(field.text, value, length + 1);
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char* skipBlanks(char* text) {
  while (isBlank(*text)) ++text;
  return text;
}

char* trimBlanks(char* text) {
  text = skipBlanks(text);
  size_t length = strlen(text);
  while (length > 0 && isBlank(text[length - 1])) --length;
  text[length] = '\0';
  return text;
}

bool splitKeyValueLine(char* line, char** key, char** value) {
  char* start = skipBlanks(line);
  if (*start == '\0' || *start == '#' || *start == ';') return false;
  char* colon = strchr(start, ':');
  if (!colon) return false;
  *colon = '\0';
  *key = start;
  *value = trimBlanks(colon + 1);
  return true;
}

namespace {

// "javapath": the directory always ends in a backslash, and the executable is
// derived from the first one while no "javaexe" has set it.
SettingsLineOutcome applyJavaPath(const char* value, const SettingsFields& fields) {
  size_t length = strlen(value);
  bool needsBackslash = length == 0 || value[length - 1] != '\\';
  size_t directoryLength = length + (needsBackslash ? 1 : 0);
  bool deriveExecutable = fields.javaExecutable.text[0] == '\0';
  static const char executableName[] = "java.exe";
  if (directoryLength >= fields.javaDirectory.capacity) return SettingsLineOutcome::ValueTooLong;
  if (deriveExecutable && directoryLength + sizeof executableName - 1 >= fields.javaExecutable.capacity)
    return SettingsLineOutcome::ValueTooLong;

  char* directory = fields.javaDirectory.text;
  memmove(directory, value, length);
  if (needsBackslash) directory[length] = '\\';
  directory[directoryLength] = '\0';
  if (deriveExecutable) {
    memcpy(fields.javaExecutable.text, directory, directoryLength);
    memcpy(fields.javaExecutable.text + directoryLength, executableName, sizeof executableName);
  }
  return SettingsLineOutcome::Applied;
}

}  // namespace

SettingsLineOutcome applySettingsLine(char* line, const SettingsFields& fields, const char** rejectedKey) {
  char* key = nullptr;
  char* value = nullptr;
  if (!splitKeyValueLine(line, &key, &value)) return SettingsLineOutcome::Ignored;

  const char* name = nullptr;
  SettingsLineOutcome outcome = SettingsLineOutcome::Ignored;
  if (equalsIgnoringAsciiCase(key, "javapath")) {
    name = "javapath";
    outcome = applyJavaPath(value, fields);
  } else {
    struct Row {
      const char* key;
      const TextField* field;
    };
    const Row rows[] = {
        {"javaexe", &fields.javaExecutable}, {"classpath", &fields.classPath}, {"homedir", &fields.homeDirectory}};
    for (const Row& row : rows) {
      if (!equalsIgnoringAsciiCase(key, row.key)) continue;
      name = row.key;
      outcome = storeText(*row.field, value) ? SettingsLineOutcome::Applied : SettingsLineOutcome::ValueTooLong;
      break;
    }
  }
  if (outcome == SettingsLineOutcome::ValueTooLong && rejectedKey) *rejectedKey = name;
  return outcome;
}

SettingsFileOutcome applySettingsFile(SettingsPieceReader read, void* source, const SettingsFields& fields,
                                      const char** rejectedKey) {
  char line[settingsPieceCapacity];
  while (read(line, sizeof line, source))
    if (applySettingsLine(line, fields, rejectedKey) == SettingsLineOutcome::ValueTooLong)
      return SettingsFileOutcome::ValueTooLong;
  if (fields.javaDirectory.text[0] == '\0') return SettingsFileOutcome::NoJavaPath;
  if (fields.classPath.text[0] == '\0') return SettingsFileOutcome::NoClassPath;
  return SettingsFileOutcome::Loaded;
}
