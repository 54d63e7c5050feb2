/*
 * Sets up the directory a host program runs in. The constructors copy a built program there and
 * derive its settings path, the write methods fill that settings file, and the run methods start
 * the copy.
 */
#include "host_copy.h"

namespace host_test {

using namespace ulvane_test;

const char* const sampleClassPath = "C:\\ulvane\\lib\\server.jar;D:\\shared\\tools.jar";

namespace {

// Cuts at the last dot of the whole path, so the file name itself must have an extension.
std::string withoutExtension(const std::string& path) { return path.substr(0, path.rfind('.')); }

}  // namespace

// Members initialise in the order the class declares them: exe needs dir, and ini needs exe.
HostCopy::HostCopy(const std::string& stem, const char* exeName, const char* builtName)
    : dir(freshDirectory(stem)),
      exe(dir + "\\" + exeName),
      ini(withoutExtension(exe) + ".ini"),
      standIn(dir) {
  copyFileTo(builtFile(builtName), exe);
}

HostCopy::HostCopy(const HostPlacement& at, const char* exeName)
    : dir(at.hostDirectory),
      exe(dir + "\\" + exeName),
      ini(withoutExtension(exe) + ".ini"),
      standIn(at.standInDirectory) {
  copyFileTo(builtFile(exeName), exe);
}

bool HostCopy::writeSettings(const std::string& text) const { return writeFile(ini, text); }

bool HostCopy::writeStandInSettings(const std::string& extra) const {
  return writeSettings("javapath: " + dir + "\r\njavaexe: " + standIn.exePath() + "\r\nclasspath: " +
                       sampleClassPath + "\r\n" + extra);
}

ProcessResult HostCopy::run(const std::string& arguments, DWORD timeoutMs) const {
  // Quoted because the directory may contain blanks.
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  return runProcess(commandLine, dir, timeoutMs);
}

ProcessResult HostCopy::runWithInput(const std::string& arguments, const std::string& input) const {
  return runProcessWithInput("\"" + exe + "\" " + arguments, dir, input);
}

// A carriage return already present is kept, so "\r\n" becomes "\r\r\n".
std::string asWritten(const std::string& text) {
  std::string written;
  for (char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

}  // namespace host_test
