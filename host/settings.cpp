#include "settings.h"

#include "ascii_text.h"
#include "java_runtime_choice.h"

#include <cstring>

bool storeText(const TextField& field, const char* value) {
  size_t length = strlen(value);
  if (length >= field.capacity) return false;
  memcpy(field.text, value, length + 1);
  return true;
}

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

const char* const settingsKeys[] = {"javapath", "javaexe", "classpath", "homedir"};

// The key's name in lower case when it is one of the four or a key of the
// registration, else null.
const char* settingsKeyName(const char* key) {
  for (const char* name : settingsKeys)
    if (equalsIgnoringAsciiCase(key, name)) return name;
  return serviceSettingsKeyName(key);
}

// "javapath": the directory always ends in a backslash, and the executable is
// derived from the first one while no "javaexe" has set it.
SettingsLineOutcome applyJavaPath(const char* value, const SettingsFields& fields) {
  if (fields.javaRuntime) {
    uint32_t major = 0;
    switch (javaPathForm(value, &major)) {
      case JavaPathForm::Directory:
        fields.javaRuntime->autoMajor = 0;
        break;
      case JavaPathForm::MalformedAutomatic:
        return SettingsLineOutcome::MalformedJavaPath;
      case JavaPathForm::Automatic:
        // Filled at the start; an executable derived from an earlier
        // directory goes with it.
        fields.javaRuntime->autoMajor = major;
        fields.javaDirectory.text[0] = '\0';
        if (!fields.javaRuntime->executableGiven) fields.javaExecutable.text[0] = '\0';
        return SettingsLineOutcome::Applied;
    }
  }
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

// One piece read into `buffer`; *lineGoesOn tells that it filled the buffer
// without ending its line. The reader writes nothing after its terminator,
// so the last byte keeps a mark unless the piece reached it; the mark, not
// the text's length, tells a full piece, since a piece may hold zero bytes.
bool readPiece(SettingsPieceReader read, void* source, char* buffer, int capacity, bool* lineGoesOn) {
  buffer[capacity - 1] = '\x01';
  if (!read(buffer, capacity, source)) return false;
  *lineGoesOn = buffer[capacity - 1] == '\0' && buffer[capacity - 2] != '\n';
  return true;
}

// Reads the rest of a line that goes on; gives true when it holds anything
// but blanks before its first zero byte.
bool skipRestOfLine(SettingsPieceReader read, void* source, bool zeroSeen) {
  char piece[512];
  bool content = false;
  bool lineGoesOn = true;
  while (lineGoesOn && readPiece(read, source, piece, sizeof piece, &lineGoesOn)) {
    size_t length = strlen(piece);
    for (size_t i = 0; !zeroSeen && i < length; ++i)
      if (!isBlank(piece[i])) content = true;
    if (lineGoesOn && length < sizeof piece - 1) zeroSeen = true;
  }
  return content;
}

enum class LineRead { Line, TooLong, End };

// Reads one whole line, however many pieces it takes, into `line` without
// its leading blanks (and, for the first line, without a UTF-8 byte order
// mark). A zero byte ends what the line says. TooLong: the line goes on with
// more than blanks past what `line` holds; `line` holds its beginning.
LineRead readSettingsLine(SettingsPieceReader read, void* source, char* line, int capacity, bool firstLine) {
  bool lineGoesOn = false;
  if (!readPiece(read, source, line, capacity, &lineGoesOn)) return LineRead::End;
  size_t used = 0;
  for (;;) {
    char* piece = line + used;
    size_t room = static_cast<size_t>(capacity) - used - 1;
    size_t length = strlen(piece);
    bool zeroSeen = lineGoesOn && length < room;
    if (firstLine && length >= 3 && memcmp(piece, "\xEF\xBB\xBF", 3) == 0) {
      memmove(piece, piece + 3, length - 2);
      length -= 3;
    }
    firstLine = false;
    if (used == 0) {
      char* text = skipBlanks(piece);
      length -= static_cast<size_t>(text - piece);
      memmove(line, text, length + 1);
    }
    used += length;
    if (!lineGoesOn) return LineRead::Line;
    if (zeroSeen) {
      skipRestOfLine(read, source, true);
      return LineRead::Line;
    }
    if (used + 1 < static_cast<size_t>(capacity)) {
      if (!readPiece(read, source, line + used, capacity - static_cast<int>(used), &lineGoesOn))
        return LineRead::Line;
      continue;
    }
    // Trailing blanks past the room change nothing: trimming drops them.
    return skipRestOfLine(read, source, false) ? LineRead::TooLong : LineRead::Line;
  }
}

}  // namespace

SettingsLineOutcome applySettingsLine(char* line, const SettingsFields& fields, const char** rejectedKey) {
  char* key = nullptr;
  char* value = nullptr;
  if (!splitKeyValueLine(line, &key, &value)) return SettingsLineOutcome::Ignored;
  const char* name = settingsKeyName(key);
  if (!name) return SettingsLineOutcome::Ignored;

  SettingsLineOutcome outcome;
  if (serviceSettingsKeyName(name)) {
    if (!fields.service) return SettingsLineOutcome::Ignored;
    outcome = applyServiceSetting(name, value, fields.service) ? SettingsLineOutcome::Applied
                                                               : SettingsLineOutcome::ValueTooLong;
  } else if (name == settingsKeys[0]) {
    outcome = applyJavaPath(value, fields);
  } else {
    const TextField& field = name == settingsKeys[1]   ? fields.javaExecutable
                             : name == settingsKeys[2] ? fields.classPath
                                                       : fields.homeDirectory;
    outcome = storeText(field, value) ? SettingsLineOutcome::Applied : SettingsLineOutcome::ValueTooLong;
    if (name == settingsKeys[1] && fields.javaRuntime && outcome == SettingsLineOutcome::Applied)
      fields.javaRuntime->executableGiven = value[0] != '\0';
  }
  if (outcome == SettingsLineOutcome::ValueTooLong && rejectedKey) *rejectedKey = name;
  return outcome;
}

SettingsFileOutcome applySettingsFile(SettingsPieceReader read, void* source, const SettingsFields& fields,
                                      const char** rejectedKey) {
  char line[settingsLineCapacity];
  bool firstLine = true;
  for (LineRead got; (got = readSettingsLine(read, source, line, sizeof line, firstLine)) != LineRead::End;) {
    firstLine = false;
    if (got == LineRead::TooLong) {
      // Too long to hold: a comment or an unknown key is ignored as ever;
      // a value of a known key is longer than any of its fields.
      char* key = nullptr;
      char* value = nullptr;
      const char* name = splitKeyValueLine(line, &key, &value) ? settingsKeyName(key) : nullptr;
      if (!name) continue;
      if (rejectedKey) *rejectedKey = name;
      return SettingsFileOutcome::ValueTooLong;
    }
    SettingsLineOutcome applied = applySettingsLine(line, fields, rejectedKey);
    if (applied == SettingsLineOutcome::ValueTooLong) return SettingsFileOutcome::ValueTooLong;
    if (applied == SettingsLineOutcome::MalformedJavaPath) return SettingsFileOutcome::MalformedJavaPath;
  }
  bool automatic = fields.javaRuntime && fields.javaRuntime->autoMajor;
  if (fields.javaDirectory.text[0] == '\0' && !automatic) return SettingsFileOutcome::NoJavaPath;
  if (fields.classPath.text[0] == '\0') return SettingsFileOutcome::NoClassPath;
  return SettingsFileOutcome::Loaded;
}
