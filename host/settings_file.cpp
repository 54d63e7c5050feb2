/*
 * Feeds the settings file piece by piece to applySettingsLine; a refusal ends the reading at once,
 * and what earlier pieces set stays in the fields.
 */
#include "settings_file.h"

SettingsFileOutcome applySettingsFile(SettingsPieceReader read, void* source, const SettingsFields& fields,
                                      const char** rejectedKey) {
  char line[settingsPieceCapacity];
  while (read(line, sizeof line, source))
    if (applySettingsLine(line, fields, rejectedKey) == SettingsLineOutcome::ValueTooLong)
      return SettingsFileOutcome::ValueTooLong;
  // Looks at the fields, not the lines read, so a path set before the call passes too.
  if (fields.javaDirectory.text[0] == '\0') return SettingsFileOutcome::NoJavaPath;
  if (fields.classPath.text[0] == '\0') return SettingsFileOutcome::NoClassPath;
  return SettingsFileOutcome::Loaded;
}
