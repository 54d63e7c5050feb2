// Small text helpers shared by the host's settings, parameter and argument
// handling. Texts are 8-bit ANSI; only ASCII letters fold and only the six
// ASCII white-space characters count as blanks (never a byte of 0x80 or above).
#pragma once

#include <cstddef>

// A fixed-size text array of the host, with the capacity that includes its
// terminating zero.
struct TextField {
  char* text;
  size_t capacity;
};

// Copies `value` into the field when it fits (terminator included) and gives
// true; otherwise leaves the field as it was and gives false.
bool storeText(const TextField& field, const char* value);

bool isBlank(char c);
char* skipBlanks(char* text);
// Removes blanks at both ends; gives the start of what is left.
char* trimBlanks(char* text);

bool equalsIgnoringAsciiCase(const char* a, const char* b);
bool startsWithIgnoringAsciiCase(const char* text, const char* prefix);
