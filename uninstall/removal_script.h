// The self-removal script: a batch script in the temporary directory that
// deletes the uninstaller's executable once the uninstaller has ended, then
// the installation directory if it is empty, then itself. Its names and text
// need no system call (existence tests are passed in), so they build and are
// tested without Windows; writing its file and starting it are in
// self_removal.h.
#pragma once

#include <cstddef>

// Gives true when `path` names an existing file or directory. For candidate
// temporary names, a test refused with access denied must give true as well.
typedef bool (*PathExistsFunction)(const char* path, void* context);

struct TemporaryNameInputs {
  const char* tmpValue;  // value of TMP, or null when unset
  PathExistsFunction exists;
  void* context;
  // The Windows directory's Temp, or null when it is missing or not a real
  // directory (a link, a file): when given, the script goes there and TMP is
  // not looked at.
  const char* windowsTemp;
};

// The process-wide counter of candidate numbers (starts at 2).
extern unsigned temporaryNameCounter;

// Forms the base name (e.g. C:\WINDOWS\Temp\T2) into `baseName` (256 bytes):
// in the Windows directory's Temp when given, else in TMP, else in C:\. False
// when no base name can be formed or it would not fit.
bool formTemporaryBaseName(const TemporaryNameInputs& inputs, char* baseName, size_t size);

// Cuts at the last '.' of the last path component (a dot in a directory name
// stays), then tries "%s%i.bat" for i = 0..98; the first that does
// not exist goes to `scriptPath` (256 bytes). False when none fits or all exist.
bool chooseScriptPath(const char* baseName, PathExistsFunction exists, void* context, char* scriptPath, size_t size);

// `path` as a command-interpreter literal: in double quotes, every '%' doubled.
// False when it would not fit `size` bytes, or when the path holds a double
// quote or a line break (no Windows path does; either would end the literal).
bool quoteScriptPath(const char* path, char* out, size_t size);

// How the script waits for the executable to become deletable: it tries, pauses
// `pauseSeconds`, and gives up after `triesPerRound` * `rounds` tries. Each
// count is 1 to 100, the pause 1 to 3600 seconds.
struct RemovalScriptWait {
  unsigned pauseSeconds;
  unsigned triesPerRound;
  unsigned rounds;
};

// About one try a second for ten minutes (see removal_script.cpp).
extern const RemovalScriptWait defaultRemovalScriptWait;

// `text` with a carriage return before every line feed, as the script's file
// holds it, into `out`. False when that would not fit `size` bytes.
bool withCrLfLineEnds(const char* text, char* out, size_t size);

// `program` in the system directory (GetSystemDirectoryA's path), into `out`.
// False, with `out` empty, when the directory is empty or the path would not
// fit `size` bytes.
bool systemProgramPath(const char* systemDirectory, const char* program, char* out, size_t size);

// The command line that starts the script: the system's command interpreter
// by its full path, with /d (no AutoRun command of the registry runs first)
// and /c, and the script in two pairs of quotes, `"<system directory>\cmd.exe"
// /d /c ""<script>""`: /c drops the outer pair and keeps the inner whole,
// whatever the path holds. False, with `out` empty, when it would not fit
// `size` bytes, the system directory or the script path is empty, or either
// path holds a double quote or a line break.
bool scriptCommandLine(const char* systemDirectory, const char* scriptPath, char* out, size_t size);

// The whole script text (LF line ends; withCrLfLineEnds makes the file's). The
// script changes to the root of the current drive first, so `scriptPath` must be
// a full path; it pauses with the system's ping, named by its full path
// `pingProgram`. False when it would not fit or a path cannot be quoted.
bool formatRemovalScript(const char* executablePath, const char* installDirectory, const char* scriptPath,
                         const char* pingProgram, const RemovalScriptWait& wait, char* out, size_t size);
