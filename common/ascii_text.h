// Text helpers that every program shares. Texts are 8-bit ANSI; only ASCII
// letters fold, so a byte of 0x80 or above always compares as itself.
#pragma once

#include <cstddef>

char foldAsciiCase(char c);

// The six ASCII white-space characters: blank, tab, line feed, vertical tab,
// form feed and carriage return. A byte of 0x80 or above is never one.
bool isBlank(char c);

bool equalsIgnoringAsciiCase(const char* a, const char* b);
// The first `length` bytes of both texts match (both must have that many).
bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t length);
// A hash of the first `length` bytes that is the same for texts equal but
// for the case of ASCII letters (FNV-1a over the folded bytes).
unsigned long foldedAsciiHash(const char* text, size_t length);
bool startsWithIgnoringAsciiCase(const char* text, const char* prefix);
bool endsWithIgnoringAsciiCase(const char* text, const char* suffix);

// Appends `piece` to the terminated `text` in its `size` bytes, cut to fit;
// the result is always terminated. And a number in decimal, the same way.
void appendText(char* text, size_t size, const char* piece);
void appendNumber(char* text, size_t size, unsigned long n);
