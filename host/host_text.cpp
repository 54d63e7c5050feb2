/*
 * Helpers that work in place on zero-terminated text and allocate nothing. Trimming moves the
 * start pointer forward and writes a new terminator, so it needs writable text.
 */
#include "host_text.h"

#include <cstring>

bool storeText(const TextField& field, const char* value) {
  size_t length = strlen(value);
  // A text of 255 characters is the longest that fits a capacity of 256.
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
  // For blanks only, length is 0 here and the result is an empty text.
  text[length] = '\0';
  return text;
}

namespace {

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (foldAscii(*a) != foldAscii(*b)) return false;
  // The loop stops at the shorter text's end, so this holds only when both ended together.
  return *a == *b;
}

bool startsWithIgnoringAsciiCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || foldAscii(*text) != foldAscii(*prefix)) return false;
  return true;
}
