#include "ascii_text.h"

#include <cstring>

char foldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool equalsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (foldAsciiCase(*a) != foldAsciiCase(*b)) return false;
  // At least one text has ended here, so "ab" against "abc" compares 0 with 'c' and gives false.
  return *a == *b;
}

bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
  return true;
}

bool startsWithIgnoringAsciiCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || foldAsciiCase(*text) != foldAsciiCase(*prefix)) return false;
  return true;
}

bool endsWithIgnoringAsciiCase(const char* text, const char* suffix) {
  size_t length = strlen(text), tail = strlen(suffix);
  return length >= tail && equalsIgnoringAsciiCase(text + length - tail, suffix, tail);
}

void appendText(char* text, size_t size, const char* piece) {
  size_t used = strlen(text);
  // Returning here also keeps size - 1 - used below from wrapping round.
  if (used + 1 >= size) return;
  size_t length = strlen(piece);
  if (length > size - 1 - used) length = size - 1 - used;
  memcpy(text + used, piece, length);
  text[used + length] = '\0';
}

void appendNumber(char* text, size_t size, unsigned long n) {
  char digits[24];
  char* at = digits + sizeof digits - 1;
  *at = '\0';
  // Digits come out lowest first, so they fill the array from its end; testing after the step
  // gives "0" for zero.
  do *--at = static_cast<char>('0' + n % 10);
  while (n /= 10);
  appendText(text, size, at);
}

unsigned long foldedAsciiHash(const char* text, size_t length) {
  unsigned long hash = 2166136261u;
  for (size_t i = 0; i < length; ++i)
    hash = ((hash ^ static_cast<unsigned char>(foldAsciiCase(text[i]))) * 16777619u) & 0xFFFFFFFFu;
  return hash;
}
