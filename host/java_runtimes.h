// The Java runtimes installed now, as the registry of HKEY_LOCAL_MACHINE
// names them in the host's own view (the 32-bit host's runtimes register in
// the 32-bit view, the 64-bit host's in the 64-bit one) and as their files
// show them: what "javapath: auto:<major>" chooses from at every start, and
// what the host lists when a Java directory is gone. The rules of choice
// are java_runtime_choice.h's.
#pragma once

#include "java_runtime_choice.h"

struct JavaRuntimeSurvey {
  static const size_t capacity = 64;
  JavaRuntimeCandidate candidates[capacity];
  size_t count;
  // More were registered than the survey holds.
  bool truncated;
};

// Enumerates every version subkey of every source, in the sources' order,
// and checks each home's files: a local drive, bin\java.exe of the host's
// machine type, the release file's version. Keys without a home value are
// no candidates. Never fails: what cannot be read is simply not there.
void surveyJavaRuntimes(JavaRuntimeSurvey* survey);

// The view surveyed, for the listing: "HKLM, 32-bit view" or "HKLM, 64-bit view".
const char* surveyedRegistryView();
