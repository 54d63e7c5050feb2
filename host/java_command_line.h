// The command line of the Java server manager and the library directory in it.
// No system calls, so it is tested natively.
#pragma once

#include <cstddef>

// The directory of the host executable `modulePath`, for the first element of
// the Java library path: cut at the last backslash, except that a backslash
// that is the first character or follows a colon is kept (so "C:\x.exe" gives
// "C:\"); a path without any backslash gives "C:\Ulvane". Gives false when the
// directory does not fit `capacity` (terminator included).
bool libraryDirectory(const char* modulePath, char* directory, size_t capacity);

// Formats
//   java -Djava.library.path="<dir>;<path>" pernhalt.tools.ServerManager
//   -c "<settings>" -javaexe "<javaexe>" -read
// (one line), followed by " -service" when `service`. An empty `pathValue`
// stands as ".". Each quoted value reaches the program, under the argument
// rules of the Microsoft C runtime that the Java launcher follows, as one
// argument with its characters as they are: double quotes are left out of it
// (a PATH entry may be written in them; no path holds one) and the
// backslashes that end it are doubled (a PATH ending in a backslash would
// otherwise escape the closing quote and swallow the rest of the line). Any
// other value gives the same line as plain quoting. Gives false, writing
// nothing past `capacity`, when it does not fit.
bool formatJavaCommandLine(char* out, size_t capacity, const char* directory, const char* pathValue,
                           const char* settingsPath, const char* javaExecutable, bool service);
