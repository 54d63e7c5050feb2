// The texts of the uninstaller's log.
#include "removal_log_text.h"

#include <cstring>

#include "ascii_text.h"

namespace {

// Builds the log's texts in buffers the caller owns. nameFateText and endText each compose a
// message, one from a listed name's report and one from the outcome of the whole removal;
// formatLogLine sets a time before a text and CR LF after it, which makes a line of it. They share
// no state. Each returns at once when the buffer has no bytes, otherwise empties it first and then
// appends piece by piece, passing the capacity along with every piece.
void appendDigits(char* text, size_t size, unsigned n, int width) {
  char digits[12];
  int count = 0;
  // Digits come out lowest first, so the padding zeros go on last and the copy below reverses all
  // of them: 7 with width 3 is stored as "700" and appended as "007". The do loop gives 0 its one
  // digit. The width is a minimum, so a longer number keeps all its digits.
  do digits[count++] = static_cast<char>('0' + n % 10);
  while ((n /= 10) && count < 11);
  while (count < width && count < 11) digits[count++] = '0';
  char piece[12];
  for (int i = 0; i < count; ++i) piece[i] = digits[count - 1 - i];
  piece[count] = '\0';
  appendText(text, size, piece);
}

const char* fateWords(ListedFate fate) {
  switch (fate) {
    case ListedFate::removed: return "removed";
    case ListedFate::absent: return "not there";
    case ListedFate::unsafe: return "skipped: the name could lead outside the installation directory";
    case ListedFate::tooLong: return "left alone: its full path would be longer than 259 characters";
    case ListedFate::throughLink: return "left alone: reached through a link";
    case ListedFate::link: return "left alone: a link";
    case ListedFate::unreadable: return "left alone: its attributes cannot be read";
    case ListedFate::scheduled: return "in use: scheduled for deletion at the next restart";
    case ListedFate::failed: return "stayed";
    case ListedFate::kept: return "kept: it holds what stayed or files never listed";
  }
  // Reached for a value that no case names, so the result is never null and can be appended as it
  // is.
  return "?";
}

}  // namespace

void formatLogLine(const LogTime& time, const char* text, char* line, size_t size) {
  if (size == 0) return;
  line[0] = '\0';
  // CR, LF and the terminating zero need three bytes; a smaller buffer gets an empty string.
  if (size < 3) return;
  // Room for CR LF is kept back.
  size_t body = size - 2;
  appendDigits(line, body, time.year, 4);
  appendText(line, body, "-");
  appendDigits(line, body, time.month, 2);
  appendText(line, body, "-");
  appendDigits(line, body, time.day, 2);
  appendText(line, body, " ");
  appendDigits(line, body, time.hour, 2);
  appendText(line, body, ":");
  appendDigits(line, body, time.minute, 2);
  appendText(line, body, ":");
  appendDigits(line, body, time.second, 2);
  appendText(line, body, ".");
  appendDigits(line, body, time.milliseconds, 3);
  appendText(line, body, " ");
  // Marks where the text begins, so that the trimming below cannot eat the blank that ends the
  // time.
  size_t start = strlen(line);
  appendText(line, body, text);
  size_t end = strlen(line);
  // Line ends become blanks before the trimming, so a CR LF at the end of the text is dropped with
  // the other trailing blanks.
  for (size_t i = start; i < end; ++i)
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  while (end > start && line[end - 1] == ' ') line[--end] = '\0';
  // The three bytes include the terminating zero. With a size of 10, body is 8 and the line holds
  // at most 7 characters, so this write ends exactly at the last byte.
  memcpy(line + end, "\r\n", 3);
}

namespace {

void fateText(const char* kind, const ListedNameReport& report, const char* errorText, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  appendText(text, size, kind);
  appendText(text, size, report.path[0] || !report.name ? report.path : report.name);
  appendText(text, size, ": ");
  // A directory is scheduled after the files in it, not for being in use.
  appendText(text, size, report.directory && report.fate == ListedFate::scheduled
                             ? "scheduled for deletion at the next restart, after what is scheduled in it"
                             : fateWords(report.fate));
  if (report.fate == ListedFate::scheduled && report.renamedTo) {
    appendText(text, size, ", renamed to ");
    appendText(text, size, report.renamedTo);
  } else if (report.fate == ListedFate::failed && report.renamedTo) {
    appendText(text, size, ", as ");
    appendText(text, size, report.renamedTo);
  }
  // The error says why it stayed or had to wait.
  bool explained = report.fate == ListedFate::failed || report.fate == ListedFate::scheduled;
  if (explained && report.error) {
    appendText(text, size, " (error ");
    appendNumber(text, size, static_cast<uint32_t>(report.error));
    // The system's text without its own line end.
    size_t length = errorText ? strlen(errorText) : 0;
    while (length > 0 && (errorText[length - 1] == '\r' || errorText[length - 1] == '\n' || errorText[length - 1] == ' '))
      --length;
    if (length > 0) {
      appendText(text, size, ": ");
      size_t used = strlen(text);
      if (length > size - 1 - used) length = size - 1 - used;
      memcpy(text + used, errorText, length);
      text[used + length] = '\0';
    }
    appendText(text, size, ")");
  }
}

}  // namespace

void nameFateText(const ListedNameReport& report, const char* errorText, char* text, size_t size) {
  fateText(report.directory ? "directory " : "file ", report, errorText, text, size);
}

void hostLogFateText(const ListedNameReport& report, const char* errorText, char* text, size_t size) {
  fateText("host log ", report, errorText, text, size);
}

void endText(const RemovalOutcome& outcome, int exitCode, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  appendText(text, size, "end: ");
  if (exitCode >= 0) {
    appendText(text, size, "exit code ");
    appendNumber(text, size, static_cast<uint32_t>(exitCode));
  } else {
    appendText(text, size, "interactive run");
  }
  appendText(text, size, "; stayed: ");
  appendNumber(text, size, outcome.filesLeft);
  appendText(text, size, " files, ");
  appendNumber(text, size, outcome.namesLeftAlone);
  appendText(text, size, " names left alone, ");
  appendNumber(text, size, outcome.directoriesLeft);
  appendText(text, size, " directories");
  // The words appear in the order of this table, and each begins with a comma because it continues
  // the list of counts.
  const struct {
    bool left;
    const char* what;
  } others[] = {{outcome.keyLeft, ", the uninstall key"},
                {outcome.keyLeft64, ", the uninstall key in the 64-bit view"},
                {outcome.serviceLeft, ", the service"},
                {outcome.groupLeft, ", the program group"},
                {outcome.selfRemovalLeft, ", the uninstaller"}};
  for (const auto& other : others)
    if (other.left) appendText(text, size, other.what);
  appendText(text, size, "; scheduled for the next restart: ");
  appendNumber(text, size, outcome.scheduled);
}
