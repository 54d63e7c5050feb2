// The lines of the uninstaller's log (/LOG=): one fact a line, each beginning
// with the local time, ANSI text with CR LF line ends. No system call: the
// thin part that opens and appends to the file is removal_log.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listed_removal.h"
#include "removal_outcome.h"

struct LogTime {
  unsigned year, month, day, hour, minute, second, milliseconds;
};

// Room for one line: the time, a full path, another full path, the system's
// error text and the words around them.
const size_t logLineSize = 1024;

// "YYYY-MM-DD hh:mm:ss.mmm " and `text`, with a CR or LF inside it (the
// system's error texts end in one) turned into a blank and trailing blanks
// dropped, then CR LF. A text that does not fit is cut, the CR LF kept.
// Always terminated within `size` bytes (at least 3 for the line end).
void formatLogLine(const LogTime& time, const char* text, char* line, size_t size);

// What became of one listed name, as "file PATH: removed" and so on;
// `errorText` is the system's text for the report's error (may be null).
void nameFateText(const ListedNameReport& report, const char* errorText, char* text, size_t size);

// The same for a log of the service's host, which the uninstaller removes
// whether it was listed or not: "host log PATH: removed" and so on.
void hostLogFateText(const ListedNameReport& report, const char* errorText, char* text, size_t size);

// The last line: the exit code and the counts of what stayed and of what
// goes at the next restart. `exitCode` is the silent run's code, or, for the
// interactive run (whose exit code is always 0), -1.
void endText(const RemovalOutcome& outcome, int exitCode, char* text, size_t size);

