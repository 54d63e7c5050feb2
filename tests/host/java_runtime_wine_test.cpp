// "javapath: auto:<major>" under Wine: Java runtimes made in the prefix (the
// stand-in as each home's bin\java.exe, with a release file or without),
// registered in HKLM in the host's own registry view as installers register
// them, and the real host finding one at every start of a console run and of
// a service run. Where the prefix has both views (a 64-bit one), the other
// view holds a runtime that must never be taken.
#include "host_messages.h"
#include "probe_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

#ifdef _WIN64
const REGSAM hostView = KEY_WOW64_64KEY;
const REGSAM otherView = KEY_WOW64_32KEY;
const WORD otherMachine = IMAGE_FILE_MACHINE_I386;
const char* const viewName = "HKLM, 64-bit view";
#else
const REGSAM hostView = KEY_WOW64_32KEY;
const REGSAM otherView = KEY_WOW64_64KEY;
const WORD otherMachine = IMAGE_FILE_MACHINE_AMD64;
const char* const viewName = "HKLM, 32-bit view";
#endif

// Whether the prefix has a registry view besides the host's.
bool otherViewExists() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

const char* const javaSoftJdk = "SOFTWARE\\JavaSoft\\JDK";
const char* const javaSoftJre = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
const char* const adoptiumJdk = "SOFTWARE\\Eclipse Adoptium\\JDK";
const char* const zulu = "SOFTWARE\\Azul Systems\\Zulu";

bool setValue(REGSAM view, const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

// Removes a version key that has no subkeys of its own.
bool deleteLeafKey(REGSAM view, const char* parent, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent, 0, KEY_WRITE | view, &handle) != ERROR_SUCCESS) return false;
  LONG result = RegDeleteKeyA(handle, name.c_str());
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

// A java.exe of the other machine type: the PE header is all the host reads
// of it, and it is never started.
std::string otherBitnessProgram() {
  std::string bytes(0x200, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  bytes.replace(0x40, 4, std::string("PE\0\0", 4));
  bytes[0x44] = static_cast<char>(otherMachine & 0xFF);
  bytes[0x45] = static_cast<char>(otherMachine >> 8);
  return bytes;
}

// A Java home below the test's directory: a stand-in as bin\java.exe that
// ends at once, and a release file unless `release` is empty.
struct Runtime {
  std::string home;
  std::string bin() const { return home + "\\bin\\"; }
  std::string javaExe() const { return bin() + "java.exe"; }
  // The stand-in's record: what it was started with, if it was.
  std::vector<std::string> record() const {
    std::string text;
    std::vector<std::string> lines;
    if (!readFile(bin() + "stand_in.record", &text)) return lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end > start && text[end - 1] == '\r' ? end - start - 1 : end - start));
    return lines;
  }
};

// Makes a Java home `name` below `root`: a stand-in as bin\java.exe that
// ends at once (or a program of the other machine type), and a release file
// unless `release` is empty.
Runtime makeRuntime(const std::string& root, const std::string& name, const std::string& release,
                    bool hostsMachine = true) {
  Runtime r = {root + "\\" + name};
  EXPECT_TRUE(makeDirectories(r.home + "\\bin"));
  if (hostsMachine) {
    StandIn java(r.home + "\\bin", "java.exe");
    EXPECT_TRUE(java.setBehaviour("lifetime-ms=0\n"));
  } else {
    EXPECT_TRUE(writeFile(r.javaExe(), otherBitnessProgram()));
  }
  if (!release.empty()) {
    EXPECT_TRUE(writeFile(r.home + "\\release", "IMPLEMENTOR=\"Test\"\r\nJAVA_VERSION=" + release + "\r\n"));
  }
  return r;
}

// Registers a home as an installer of that source would: its version
// subkey, with the tail and the value of the source.
void registerAt(REGSAM view, const char* source, const std::string& subkey, const std::string& home) {
  std::string key = std::string(source) + "\\" + subkey;
  const char* value = "JavaHome";
  if (source == adoptiumJdk) key += "\\hotspot\\MSI", value = "Path";
  if (source == zulu) value = "InstallationPath";
  ASSERT_TRUE(setValue(view, key, value, home)) << key;
}

std::string chosenLine(const Runtime& runtime, const char* version, int major) {
  return "the Java runtime " + runtime.home + ", version " + version + ", chosen by javapath auto:" +
         std::to_string(major);
}

class JavaRuntimes : public ::testing::Test {
 protected:
  const std::string root = freshDirectory("Program Files Java");
  HostCopy host{"java auto"};

  Runtime make(const std::string& name, const std::string& release, bool hostsMachine = true) {
    return makeRuntime(root, name, release, hostsMachine);
  }
  void registerRuntime(const char* source, const std::string& subkey, const std::string& home) {
    registerAt(hostView, source, subkey, home);
  }

  bool writeAutoSettings(const std::string& javaPath, const std::string& extra = "") {
    return host.writeSettings("javapath: " + javaPath + "\r\nclasspath: " + sampleClassPath + "\r\n" + extra);
  }

  // The Java process the host started: the stand-in of `runtime` ran with
  // its own java.exe as -javaexe and its bin first on PATH.
  void expectStarted(const Runtime& runtime) {
    std::vector<std::string> record = runtime.record();
    ASSERT_FALSE(record.empty()) << runtime.home;
    std::string cmdline, path;
    for (const std::string& line : record) {
      if (line.compare(0, 8, "cmdline=") == 0) cmdline = line.substr(8);
      if (line.compare(0, 9, "env=PATH=") == 0) path = line.substr(9);
    }
    EXPECT_NE(std::string::npos, cmdline.find("-javaexe \"" + runtime.javaExe() + "\"")) << cmdline;
    EXPECT_EQ(runtime.bin() + ";", path.substr(0, runtime.bin().size() + 1)) << path;
  }

  std::string listingLine(const Runtime& runtime, const std::string& version, const std::string& key,
                          const std::string& why) {
    return "  " + runtime.home + ": " + version + ", HKLM\\" + key + ": " + why + "\r\n";
  }
};

TEST_F(JavaRuntimes, AutoTakesTheHighestInstalledRuntimeOfItsMajor) {
  Runtime lower = make("jdk-17.0.9", "\"17.0.9\"");
  Runtime highest = make("jdk-17.0.10", "\"17.0.10\"");
  Runtime newerMajor = make("jdk-21.0.2", "\"21.0.2\"");
  Runtime otherBitness = make("jdk-17.0.12.7-hotspot", "\"17.0.12\"", false);
  Runtime stale = {root + "\\jdk-17.0.11"};  // removed by its update, its key left behind
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.9", lower.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.11", stale.home));
  // Unquoted release values are read as well; the key's name says less.
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17", highest.home + "\\"));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "21", newerMajor.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(adoptiumJdk, "17.0.12.7", otherBitness.home));
  // CurrentVersion is never trusted: here it names the stale update.
  ASSERT_TRUE(setValue(hostView, javaSoftJdk, "CurrentVersion", "17.0.11"));
  Runtime hidden = make("jdk-17.0.99", "\"17.0.99\"");
  if (otherViewExists()) {
    ASSERT_NO_FATAL_FAILURE(registerAt(otherView, javaSoftJdk, "17.0.99", hidden.home));
  }
  ASSERT_TRUE(writeAutoSettings("auto:17"));

  ProcessResult r = host.run("-interactive");
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ("Starting " + chosenLine(highest, "17.0.10", 17) + "\r\n", r.out);
  EXPECT_EQ("", r.err);
  ASSERT_NO_FATAL_FAILURE(expectStarted(highest));
  for (const Runtime& other : {lower, newerMajor, hidden}) EXPECT_TRUE(other.record().empty()) << other.home;
}

TEST_F(JavaRuntimes, ARuntimeWithoutAReleaseFileIsVersionedByItsKeysName) {
  Runtime update391 = make("jre1.8.0_391", "");
  Runtime update401 = make("jre1.8.0_401", "");
  Runtime zulu8 = make("zulu-8", "1.8.0_392");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJre, "1.8.0_401", update401.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJre, "1.8.0_391", update391.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(zulu, "zulu-8", zulu8.home));
  ASSERT_TRUE(writeAutoSettings("AUTO:8"));

  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ("Starting " + chosenLine(update401, "1.8.0_401", 8) + "\r\n", r.out);
  ASSERT_NO_FATAL_FAILURE(expectStarted(update401));
  EXPECT_TRUE(update391.record().empty());
  EXPECT_TRUE(zulu8.record().empty());
}

TEST_F(JavaRuntimes, JavaExeStillWinsAndThePathGetsTheRuntimeFound) {
  Runtime runtime = make("jdk-17.0.10", "\"17.0.10\"");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.10", runtime.home));
  ASSERT_TRUE(host.standIn.setBehaviour("lifetime-ms=0\n"));
  ASSERT_TRUE(writeAutoSettings("auto:17", "javaexe: " + host.standIn.exePath() + "\r\n"));

  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_TRUE(runtime.record().empty());
  ASSERT_TRUE(host.standIn.waitFor("exit=", 5000));
  EXPECT_NE(std::string::npos, host.standIn.value("cmdline").find("-javaexe \"" + host.standIn.exePath() + "\""));
  EXPECT_EQ(runtime.bin() + ";", host.standIn.value("env=PATH").substr(0, runtime.bin().size() + 1));
}

TEST_F(JavaRuntimes, NoRuntimeOfTheMajorStartsNothingAndListsWhatIsInstalled) {
  Runtime newerMajor = make("jdk-21.0.2", "\"21.0.2\"");
  Runtime otherBitness = make("jdk-17.0.12.7-hotspot", "\"17.0.12\"", false);
  Runtime stale = {root + "\\jdk-17.0.11"};
  Runtime empty = {root + "\\zulu-17"};
  ASSERT_TRUE(makeDirectories(empty.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.11", stale.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "21", newerMajor.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(adoptiumJdk, "17.0.12.7", otherBitness.home));
  ASSERT_NO_FATAL_FAILURE(registerRuntime(zulu, "zulu-17", empty.home));
  ASSERT_TRUE(writeAutoSettings("auto:17"));
  const std::string listing =
      "No Java runtime of major version 17 is installed (javapath auto:17)\r\n"
      "Java runtimes registered now (" + std::string(viewName) + "):\r\n" +
      listingLine(stale, "version 17.0.11 (key name)", "SOFTWARE\\JavaSoft\\JDK\\17.0.11", "directory gone") +
      listingLine(newerMajor, "version 21.0.2 (release file)", "SOFTWARE\\JavaSoft\\JDK\\21", "other major (21)") +
      listingLine(otherBitness, "version 17.0.12 (release file)",
                  "SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.12.7\\hotspot\\MSI", "other bitness") +
      listingLine(empty, "version 17 (key name)", "SOFTWARE\\Azul Systems\\Zulu\\zulu-17", "no bin\\java.exe");

  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(listing, r.err);
  EXPECT_TRUE(newerMajor.record().empty());

  // Under the Service Control Manager: a start that failed, so that the
  // recovery actions apply, with the listing in the service log.
  ASSERT_TRUE(createService(hostServiceName, "\"" + host.exe + "\""));
  ASSERT_TRUE(startService(hostServiceName));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(hostServiceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), status.dwWin32ExitCode);
  std::string log;
  ASSERT_TRUE(readFile(host.dir + "\\UlvaneWinservice.log", &log));
  EXPECT_NE(std::string::npos, log.find(listing)) << log;
  EXPECT_TRUE(newerMajor.record().empty());
  EXPECT_TRUE(deleteService(hostServiceName));
}

TEST_F(JavaRuntimes, AnUpdateIsTakenAtTheNextStartOfTheServiceWithTheSettingsUntouched) {
  Runtime before = make("jdk-17.0.10.7-hotspot", "\"17.0.10\"");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(adoptiumJdk, "17.0.10.7", before.home));
  ASSERT_TRUE(writeAutoSettings("auto:17"));
  std::string settings;
  ASSERT_TRUE(readFile(host.ini, &settings));
  ASSERT_TRUE(createService(hostServiceName, "\"" + host.exe + "\""));
  const std::string log = host.dir + "\\UlvaneWinservice.log";

  // Each run: started with the runtime installed then, stopped on request.
  auto runOnce = [&](const Runtime& runtime, const char* version) {
    StandIn java(runtime.bin(), "java.exe");
    ASSERT_TRUE(java.setBehaviour(""));
    ASSERT_TRUE(startService(hostServiceName));
    ASSERT_TRUE(java.waitFor("started", 20000));
    ASSERT_NO_FATAL_FAILURE(expectStarted(runtime));
    SERVICE_STATUS status = {};
    ASSERT_TRUE(controlService(hostServiceName, SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(waitForServiceState(hostServiceName, SERVICE_STOPPED, 20000, &status));
    EXPECT_EQ(0u, status.dwWin32ExitCode);
    ASSERT_TRUE(java.waitFor("exit=", 5000));
    std::string text;
    ASSERT_TRUE(readFile(log, &text));
    EXPECT_NE(std::string::npos, text.find("UlvaneWinservice: starting " + chosenLine(runtime, version, 17) +
                                           " (process "))
        << text;
  };
  ASSERT_NO_FATAL_FAILURE(runOnce(before, "17.0.10"));

  // The update: the old home and its key gone, the new one registered.
  ASSERT_TRUE(deleteLeafKey(hostView, (std::string(adoptiumJdk) + "\\17.0.10.7\\hotspot").c_str(), "MSI"));
  ASSERT_TRUE(deleteLeafKey(hostView, (std::string(adoptiumJdk) + "\\17.0.10.7").c_str(), "hotspot"));
  ASSERT_TRUE(deleteLeafKey(hostView, adoptiumJdk, "17.0.10.7"));
  ASSERT_TRUE(removeTree(before.home));
  Runtime after = make("jdk-17.0.11.9-hotspot", "\"17.0.11\"");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(adoptiumJdk, "17.0.11.9", after.home));
  ASSERT_NO_FATAL_FAILURE(runOnce(after, "17.0.11"));

  std::string settingsAfter;
  ASSERT_TRUE(readFile(host.ini, &settingsAfter));
  EXPECT_EQ(settings, settingsAfter);
  EXPECT_TRUE(deleteService(hostServiceName));
}

TEST_F(JavaRuntimes, AutoWithoutAMajorIsRefusedShowingTheForm) {
  Runtime runtime = make("jdk-17.0.10", "\"17.0.10\"");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.10", runtime.home));
  for (const char* value : {"auto", "auto:", "Auto: x", "auto:0"}) {
    ASSERT_TRUE(writeAutoSettings(value));
    for (const char* argument : {"-interactive", ""}) {
      ProcessResult r = host.run(argument, 10000);
      EXPECT_EQ(0u, r.exitCode) << value;
      EXPECT_EQ(asWritten("javapath auto needs the major version of Java to run, as auto:<major> (for example "
                          "auto:17): the newest of any major would change majors without a word\n"),
                r.err)
          << value;
    }
  }
  EXPECT_TRUE(runtime.record().empty());
}

TEST_F(JavaRuntimes, AnExplicitJavaPathThatAnUpdateRemovedTellsWhatIsInstalledNow) {
  Runtime installed = make("jdk-17.0.11", "\"17.0.11\"");
  ASSERT_NO_FATAL_FAILURE(registerRuntime(javaSoftJdk, "17.0.11", installed.home));
  const std::string gone = root + "\\jdk-17.0.10\\bin\\";
  ASSERT_TRUE(writeAutoSettings(gone));

  ProcessResult r = host.run("-interactive");
  EXPECT_EQ(1u, r.exitCode);
  const std::string failure = "Failed to start " + gone + "java.exe ";
  EXPECT_EQ(failure, r.err.substr(0, failure.size())) << r.err;
  const std::string told =
      "\r\nThe Java directory " + gone +
      " (javapath) no longer exists: Java was probably updated. Write the new directory as javapath, or javapath: "
      "auto:<major> to find the runtime at every start.\r\n"
      "Java runtimes registered now (" + std::string(viewName) + "):\r\n" +
      listingLine(installed, "version 17.0.11 (release file)", "SOFTWARE\\JavaSoft\\JDK\\17.0.11", "usable");
  ASSERT_LT(told.size(), r.err.size());
  EXPECT_EQ(told, r.err.substr(r.err.size() - told.size())) << r.err;
  EXPECT_TRUE(installed.record().empty());
}

// The start event names the runtime found, as the service log does: through
// host_control_probe, which logs every event before Windows gets it.
class JavaRuntimeEvents : public ProbeService {};

TEST_F(JavaRuntimeEvents, TheStartedEventNamesTheRuntimeFound) {
  const std::string root = freshDirectory("Program Files Java");
  Runtime runtime = makeRuntime(root, "jdk-17.0.10", "\"17.0.10\"");
  ASSERT_TRUE(writeFile(runtime.bin() + "stand_in.behaviour", ""));
  ASSERT_NO_FATAL_FAILURE(registerAt(hostView, javaSoftJdk, "17.0.10", runtime.home));
  ASSERT_TRUE(probe.writeSettings("javapath: auto:17\r\nclasspath: " + std::string(sampleClassPath) + "\r\n"));
  ASSERT_TRUE(createService(serviceName, "\"" + probe.exe + "\""));
  ASSERT_TRUE(startService(serviceName));
  std::string pid;
  ASSERT_TRUE(waitUntil(Deadline(20000), [&] {
    for (const std::string& line : runtime.record())
      if (line.compare(0, 4, "pid=") == 0) return pid = line.substr(4), true;
    return false;
  }));
  const std::string started = "event type=" + std::to_string(EVENTLOG_INFORMATION_TYPE) +
                              " id=" + std::to_string(EVENT_SERVER_STARTED) + " inserts=2 " + pid + "|" +
                              chosenLine(runtime, "17.0.10", 17);
  EXPECT_TRUE(waitUntil(Deadline(10000), [&] { return logHas(started); })) << started;
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_TRUE(deleteService(serviceName));
}

// None of the major: the start-failure event, with the error of a missing
// Java executable, after STOPPED with that error.
TEST_F(JavaRuntimeEvents, NoneOfTheMajorIsAFailedStart) {
  const std::string root = freshDirectory("Program Files Java");
  Runtime runtime = makeRuntime(root, "jdk-21.0.2", "\"21.0.2\"");
  ASSERT_NO_FATAL_FAILURE(registerAt(hostView, javaSoftJdk, "21", runtime.home));
  ASSERT_TRUE(probe.writeSettings("javapath: auto:17\r\nclasspath: " + std::string(sampleClassPath) + "\r\n"));
  ASSERT_TRUE(createService(serviceName, "\"" + probe.exe + "\""));
  ASSERT_TRUE(startService(serviceName));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), status.dwWin32ExitCode);
  const std::string failed = "event type=" + std::to_string(EVENTLOG_ERROR_TYPE) +
                             " id=" + std::to_string(EVENT_START_FAILED) + " inserts=2 2|";
  std::vector<std::string> events;
  EXPECT_TRUE(waitUntil(Deadline(10000), [&] {
    events.clear();
    for (const std::string& line : logLines())
      if (line.compare(0, 6, "event ") == 0) events.push_back(line);
    return !events.empty();
  }));
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(failed, events[0].substr(0, failed.size())) << events[0];
  EXPECT_TRUE(runtime.record().empty());
  EXPECT_TRUE(deleteService(serviceName));
}

}  // namespace
