// The uninstaller and the product's service under this prefix's Service
// Control Manager: the real host, copied into the installation directory with
// the stand-in server manager as its Java process and registered by its own
// "-install", and the real uninstaller beside it, its boxes answered as a user
// would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_copy.h"
#include "installed_tree.h"
#include "test_support.h"

using namespace flow_test;
using namespace host_test;
using namespace ulvane_test;

namespace {

const char* const serviceName = "UlvaneServerManager";
const char eventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\UlvaneServerManager";
// The uninstaller's own bound on the stop is the host's forced end; the stand-in
// here obeys at once, so this is only a ceiling.
const DWORD removalTimeout = 60000;

// What an installer of the host lists: the host, its settings and its log,
// and the stand-in's files in the place of the Java server's.
const char hostDescription[] =
    "file\tUlvaneWinservice.exe\t0\n"
    "file\tUlvaneWinservice.ini\t1\n"
    "file\tUlvaneWinservice.log\t0\n"
    "file\tstand_in_server.exe\t0\n"
    "file\tstand_in.behaviour\t0\n"
    "file\tstand_in.record\t0\n";
// The same without the host's log: an installer that does not know of it.
const char hostDescriptionWithoutLog[] =
    "file\tUlvaneWinservice.exe\t0\n"
    "file\tUlvaneWinservice.ini\t1\n"
    "file\tstand_in_server.exe\t0\n"
    "file\tstand_in.behaviour\t0\n"
    "file\tstand_in.record\t0\n";
const char* const hostFiles[] = {"UlvaneWinservice.exe", "UlvaneWinservice.ini", "UlvaneWinservice.log",
                                 "stand_in_server.exe", "stand_in.behaviour", "stand_in.record"};

// Opens the service by name: 0 when it is registered, else the error.
DWORD openServiceError() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return GetLastError();
  SC_HANDLE service = OpenServiceA(manager, serviceName, SERVICE_QUERY_STATUS);
  DWORD error = service ? 0 : GetLastError();
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return error;
}

// Registers the service's program as `path`, everything else as it was.
bool registerProgramAs(const std::string& path) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return false;
  SC_HANDLE service = OpenServiceA(manager, serviceName, SERVICE_CHANGE_CONFIG);
  bool changed = service && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                                 ("\"" + path + "\"").c_str(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return changed;
}

bool plantEventSource(DWORD type, const std::string& messageFile) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, eventSourceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  DWORD types = 7;
  bool ok = RegSetValueExA(key, "EventMessageFile", 0, type, reinterpret_cast<const BYTE*>(messageFile.c_str()),
                           static_cast<DWORD>(messageFile.size() + 1)) == ERROR_SUCCESS &&
            RegSetValueExA(key, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                           sizeof types) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

std::string eventMessageFile() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, eventSourceKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
  char value[1024] = {};
  DWORD size = sizeof value - 1;
  RegQueryValueExA(key, "EventMessageFile", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

// The stand-in's record, read through a handle opened before the uninstaller
// deletes the file: the deletion waits for that handle, the text stays readable.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { close(); }
  bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  std::string text() const {
    std::string all;
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file_, chunk, sizeof chunk, &got, nullptr) && got) all.append(chunk, got);
    return all;
  }
  void close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

class ServiceRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    // Where the script goes: once it is empty again, the script has ended.
    temporary_ = windowsTemporaryDirectory();
    ASSERT_TRUE(isDirectory(temporary_));
    ASSERT_EQ(0u, entryCount(temporary_));
  }

  // A silent run of the uninstaller with a log in a directory of its own:
  // its exit code and the log's text.
  void runSilentWithLog(const std::string& executable, DWORD* exitCode, std::string* log) {
    const std::string logs = freshDirectory("Ulvane logs");
    ASSERT_FALSE(logs.empty());
    UninstallerRun run;
    ASSERT_TRUE(run.start(executable, temporary_, "/S /LOG=\"" + logs + "\\run.log\""));
    ASSERT_TRUE(run.waitForExit(removalTimeout, exitCode));
    ASSERT_TRUE(readFile(logs + "\\run.log", log));
  }

  // The host registered from its directory by "-install".
  void registerHost(HostCopy& host, const std::string& behaviour) {
    ASSERT_TRUE(host.writeStandInSettings());
    ASSERT_TRUE(host.standIn.setBehaviour(behaviour));
    ProcessResult install = host.run("-install");
    ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
  }

  // Registered and started; gives the ids of the host's and the stand-in's processes.
  void runHost(HostCopy& host, const std::string& behaviour, DWORD* hostId, DWORD* standInId) {
    ASSERT_NO_FATAL_FAILURE(registerHost(host, behaviour));
    ASSERT_TRUE(startService(serviceName));
    SERVICE_STATUS status = {};
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000, &status));
    ASSERT_TRUE(queryService(serviceName, &status, hostId));
    ASSERT_NE(0u, *hostId);
    std::string pid;
    ASSERT_TRUE(host.standIn.waitFor("started", 20000));
    ASSERT_TRUE(host.standIn.waitFor("pid=", 1000, &pid));
    *standInId = strtoul(pid.c_str(), nullptr, 10);
  }

  // Starts the uninstaller, answers Yes and waits for the box with `caption`;
  // prints how long that took.
  void confirmAndWaitFor(UninstallerRun& run, const std::string& executable, const char* caption,
                         const std::string& arguments = "") {
    ASSERT_TRUE(run.start(executable, temporary_, arguments));
    ASSERT_TRUE(answerMessageBox("Confirm Uninstallation", "&Yes", boxTimeout));
    DWORD yes = GetTickCount();
    HWND box = nullptr;
    ASSERT_TRUE(waitForWindow(caption, removalTimeout, &box)) << "no box \"" << caption << "\"";
    printf("Yes -> \"%s\" box: %lu ms\n", caption, static_cast<unsigned long>(GetTickCount() - yes));
  }

  // Answers the success box, waits for the program to end and its script to
  // remove the executable and the installation directory.
  void finish(UninstallerRun& run, const std::string& directory, const std::string& executable) {
    ASSERT_TRUE(answerMessageBox("Finished", "OK", boxTimeout));
    DWORD exitCode = 99;
    ASSERT_TRUE(run.waitForExit(10000, &exitCode));
    EXPECT_EQ(0u, exitCode);
    waitForSelfRemoval(executable, temporary_, selfRemovalTimeout);
    EXPECT_FALSE(pathExists(executable));
    EXPECT_FALSE(pathExists(directory)) << directory << " holds " << entryCount(directory) << " entries";
  }

  std::string temporary_;
};

TEST_F(ServiceRemoval, ARunningServiceIsStoppedByItsStopByteEndedDeletedAndItsDirectoryRemoved) {
  HostCopy host{"Ulvane service removal"};
  DWORD hostId = 0, standInId = 0;
  // Exit code 7 tells an end by the stop byte from a forced end (exit code 0);
  // the delay keeps the service stop-pending for a while.
  ASSERT_NO_FATAL_FAILURE(runHost(host, "stdin=obey\nstop-delay-ms=1500\nexit-code=7\n", &hostId, &standInId));
  HANDLE hostProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, hostId);
  HANDLE standInProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, standInId);
  ASSERT_TRUE(hostProcess && standInProcess);
  HeldFile record(host.dir + "\\stand_in.record");
  ASSERT_TRUE(record.isOpen());
  // The event source as the host registers it, its file written with an
  // environment string.
  ASSERT_EQ(0u, host.exe.find("C:\\"));
  ASSERT_TRUE(plantEventSource(REG_EXPAND_SZ, "%SystemDrive%" + host.exe.substr(2)));
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescription, &executable));

  // The log tells what became of the service.
  const std::string logs = freshDirectory("Ulvane logs");
  ASSERT_FALSE(logs.empty());
  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished", "/LOG=\"" + logs + "\\run.log\""));
  std::string log;
  ASSERT_TRUE(readFile(logs + "\\run.log", &log));
  EXPECT_NE(std::string::npos, log.find(" service UlvaneServerManager: stopped and deleted\r\n")) << log;
  // The Java process ended by itself after one stop byte, then the host.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(standInProcess, 0));
  DWORD standInExit = 0;
  GetExitCodeProcess(standInProcess, &standInExit);
  EXPECT_EQ(7u, standInExit);
  std::string recorded = record.text();
  EXPECT_NE(std::string::npos, recorded.find("\nstdin=78\nexit=7\n")) << recorded;
  EXPECT_EQ(std::string::npos, recorded.find("stdin-eof")) << recorded;
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hostProcess, 0)) << "the host still runs";
  EXPECT_FALSE(processAlive(hostId));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  EXPECT_FALSE(registryKeyExists(eventSourceKey));
  EXPECT_TRUE(registryKeyExists("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application"));
  // Nothing in use any more: every listed file is gone, the record once the
  // test lets go of it.
  for (const char* name : hostFiles) {
    if (std::string(name) == "stand_in.record") continue;
    EXPECT_FALSE(pathExists(host.dir + "\\" + name)) << name;
  }
  record.close();
  EXPECT_FALSE(pathExists(host.dir + "\\stand_in.record"));
  CloseHandle(hostProcess);
  CloseHandle(standInProcess);

  ASSERT_NO_FATAL_FAILURE(finish(run, host.dir, executable));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
}

TEST_F(ServiceRemoval, AStoppedRegisteredServiceIsDeleted) {
  HostCopy host{"Ulvane stopped service"};
  ASSERT_NO_FATAL_FAILURE(registerHost(host, "stdin=obey\n"));
  ASSERT_EQ(0u, openServiceError());
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescription, &executable));

  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  // Never started: no Java process was ever run.
  EXPECT_TRUE(host.standIn.record().empty());
  for (const char* name : hostFiles) EXPECT_FALSE(pathExists(host.dir + "\\" + name)) << name;
  ASSERT_NO_FATAL_FAILURE(finish(run, host.dir, executable));
}

TEST_F(ServiceRemoval, TheLogsOfAHostThatRanGoWithItsServiceThoughNotListed) {
  HostCopy host{"Ulvane unlisted log"};
  DWORD hostId = 0, standInId = 0;
  ASSERT_NO_FATAL_FAILURE(runHost(host, "stdin=obey\n", &hostId, &standInId));
  // The run's log, and an old copy from an earlier run that outgrew it.
  std::string log = host.dir + "\\UlvaneWinservice.log";
  std::string oldLog = log + ".1";
  ASSERT_TRUE(pathExists(log)) << "the service run wrote no log";
  ASSERT_TRUE(writeFile(oldLog, "an earlier run\r\n"));
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescriptionWithoutLog, &executable));

  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  EXPECT_FALSE(pathExists(log));
  EXPECT_FALSE(pathExists(oldLog));
  ASSERT_NO_FATAL_FAILURE(finish(run, host.dir, executable));
}

// How often `part` occurs in `text`.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Stopped through the Service Control Manager just before the uninstaller
// runs: the host has reported STOPPED. It ends by itself right after, unless
// something still holds its output pipe; here a process that the stand-in
// started holds it, so the host lingers, and is then held (its threads
// suspended) while that process is ended: its own executable is still in
// use. The silent run finds the host by its image, ends it after a short
// wait, and then nothing of the installation is in use: exit code 0, not
// 3010, and the directory goes.
TEST_F(ServiceRemoval, AServiceStoppedJustBeforeLeavesNothingInUse) {
  HostCopy host{"Ulvane just stopped"};
  DWORD hostId = 0, standInId = 0;
  ASSERT_NO_FATAL_FAILURE(runHost(host, "stdin=obey\nspawn-grandchild=inheriting\n", &hostId, &standInId));
  DWORD holder = strtoul(host.standIn.value("grandchild").c_str(), nullptr, 10);
  ASSERT_NE(0u, holder);
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000, &status));
  ASSERT_TRUE(processAlive(hostId)) << "the host lingers while the pipe is held";
  ASSERT_TRUE(suspendThreadsOf(hostId, true));
  killProcess(holder);
  ASSERT_TRUE(waitForProcessExit(holder, 5000));
  ASSERT_TRUE(processAlive(hostId));
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescriptionWithoutLog, &executable));
  DWORD exitCode = 99;
  std::string log;
  ASSERT_NO_FATAL_FAILURE(runSilentWithLog(executable, &exitCode, &log));
  EXPECT_EQ(0u, exitCode) << "3010: a file waits for the next restart";
  EXPECT_FALSE(processAlive(hostId)) << "the lingering host still runs";
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  for (const char* name : hostFiles) EXPECT_FALSE(pathExists(host.dir + "\\" + name)) << name;
  EXPECT_NE(std::string::npos, log.find(" service UlvaneServerManager: stopped and deleted\r\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("scheduled for deletion")) << log;
  // The host's log, which the installer did not list, told once; its old
  // copy, never there, not at all.
  EXPECT_EQ(1u, occurrences(log, " host log " + host.dir + "\\UlvaneWinservice.log: removed\r\n")) << log;
  EXPECT_EQ(0u, occurrences(log, "UlvaneWinservice.log.1")) << log;
  ASSERT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(host.dir)) << host.dir << " holds " << entryCount(host.dir) << " entries";
}

// The service removed before, by the host's own -uninstall: the Service
// Control Manager names no host any more, but the listed host's logs beside
// it go all the same, each told once.
TEST_F(ServiceRemoval, TheLogsOfAListedHostGoWhenItsServiceWasRemovedBefore) {
  HostCopy host{"Ulvane removed before"};
  ASSERT_NO_FATAL_FAILURE(registerHost(host, "stdin=obey\n"));
  ProcessResult removed = host.run("-uninstall");
  ASSERT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError()) << removed.out;
  const std::string hostLog = host.dir + "\\UlvaneWinservice.log";
  ASSERT_TRUE(writeFile(hostLog, "a run\r\n"));
  ASSERT_TRUE(writeFile(hostLog + ".1", "an earlier run\r\n"));
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescriptionWithoutLog, &executable));
  DWORD exitCode = 99;
  std::string log;
  ASSERT_NO_FATAL_FAILURE(runSilentWithLog(executable, &exitCode, &log));
  EXPECT_EQ(0u, exitCode);
  EXPECT_FALSE(pathExists(hostLog));
  EXPECT_FALSE(pathExists(hostLog + ".1"));
  EXPECT_NE(std::string::npos, log.find(" service UlvaneServerManager: not registered\r\n")) << log;
  EXPECT_EQ(1u, occurrences(log, " host log " + hostLog + ": removed\r\n")) << log;
  EXPECT_EQ(1u, occurrences(log, " host log " + hostLog + ".1: removed\r\n")) << log;
  ASSERT_TRUE(waitForSelfRemoval(executable, temporary_, selfRemovalTimeout));
  EXPECT_FALSE(pathExists(host.dir)) << host.dir << " holds " << entryCount(host.dir) << " entries";
}

TEST_F(ServiceRemoval, TheLogsOfAHostReachedThroughALinkStay) {
  // The host's directory elsewhere, reached through a link "bin" planted in
  // the installation directory: its logs there are not the uninstaller's to
  // delete, as no listed name through that link is.
  HostCopy host{"Ulvane link target"};
  ASSERT_NO_FATAL_FAILURE(registerHost(host, "stdin=obey\n"));
  std::string directory = freshDirectory("Ulvane linked install");
  ASSERT_FALSE(directory.empty());
  ASSERT_TRUE(plantDirectoryLink(directory + "\\bin", host.dir));
  ASSERT_TRUE(registerProgramAs(directory + "\\bin\\UlvaneWinservice.exe"));
  ASSERT_TRUE(startService(serviceName));
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
  ASSERT_TRUE(host.standIn.waitFor("started", 20000));
  std::string log = host.dir + "\\UlvaneWinservice.log";
  ASSERT_TRUE(pathExists(log)) << "the service run wrote no log";
  ASSERT_TRUE(writeFile(log + ".1", "an earlier run\r\n"));
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, "file\tbin\\UlvaneWinservice.ini\t1\n", &executable));

  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  EXPECT_TRUE(pathExists(log));
  EXPECT_TRUE(pathExists(log + ".1"));
  EXPECT_TRUE(pathExists(host.ini));
  EXPECT_EQ(linkAttributes, GetFileAttributesA((directory + "\\bin").c_str()));
  ASSERT_TRUE(answerMessageBox("Finished", "OK", boxTimeout));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);
}

TEST_F(ServiceRemoval, AServiceRegisteredWithTheShortFormOfTheHostsPathIsStoppedAndDeleted) {
  HostCopy host{"Ulvane short name"};
  ASSERT_NO_FATAL_FAILURE(registerHost(host, "stdin=obey\n"));
  // The directory in its 8.3 form, as C:\PROGRA~1\... is often registered.
  char shortDirectory[MAX_PATH];
  DWORD n = GetShortPathNameA(host.dir.c_str(), shortDirectory, sizeof shortDirectory);
  ASSERT_TRUE(n > 0 && n < sizeof shortDirectory);
  ASSERT_NE(host.dir, shortDirectory);
  ASSERT_TRUE(registerProgramAs(std::string(shortDirectory) + "\\UlvaneWinservice.exe"));
  ASSERT_TRUE(startService(serviceName));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000, &status));
  DWORD hostId = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &hostId));
  ASSERT_TRUE(host.standIn.waitFor("started", 20000));
  std::string executable;
  ASSERT_TRUE(installUninstaller(host.dir, hostDescription, &executable));

  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished"));
  // Stopped, its host ended, deleted: every listed file could go.
  EXPECT_FALSE(processAlive(hostId));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), openServiceError());
  for (const char* name : hostFiles) EXPECT_FALSE(pathExists(host.dir + "\\" + name)) << name;
  ASSERT_NO_FATAL_FAILURE(finish(run, host.dir, executable));
}

TEST_F(ServiceRemoval, AServiceWhoseProgramLiesInAnotherDirectoryIsLeftAsItIs) {
  // The other installation's directory begins with this one's name.
  std::string directory = freshDirectory("Ulvane install");
  ASSERT_FALSE(directory.empty());
  HostCopy other{directory.substr(3) + " other"};
  DWORD hostId = 0, standInId = 0;
  ASSERT_NO_FATAL_FAILURE(runHost(other, "stdin=obey\n", &hostId, &standInId));
  ASSERT_TRUE(plantEventSource(REG_SZ, other.exe));
  ASSERT_TRUE(writeFile(directory + "\\readme.txt", "installed\r\n"));
  std::string executable;
  ASSERT_TRUE(installUninstaller(directory, "file\treadme.txt\t1\n", &executable));

  const std::string logs = freshDirectory("Ulvane logs");
  ASSERT_FALSE(logs.empty());
  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Finished", "/LOG=\"" + logs + "\\run.log\""));
  std::string log;
  ASSERT_TRUE(readFile(logs + "\\run.log", &log));
  EXPECT_NE(std::string::npos,
            log.find(" service UlvaneServerManager: left alone: its program lies outside this installation\r\n"))
      << log;
  EXPECT_FALSE(pathExists(directory + "\\readme.txt"));
  // Neither stopped nor deleted, and its event source stays.
  SERVICE_STATUS status = {};
  DWORD runningId = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &runningId));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), status.dwCurrentState);
  EXPECT_EQ(hostId, runningId);
  EXPECT_TRUE(processAlive(standInId));
  EXPECT_EQ("", other.standIn.stdinBytes());
  EXPECT_EQ(other.exe, eventMessageFile());
  ASSERT_NO_FATAL_FAILURE(finish(run, directory, executable));
  EXPECT_TRUE(pathExists(other.exe));
  // Still a service that answers a stop.
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 20000));
  EXPECT_EQ("x", other.standIn.stdinBytes());
}

TEST_F(ServiceRemoval, DamagedDataLeavesTheRunningServiceUntouched) {
  HostCopy host{"Ulvane damaged data"};
  DWORD hostId = 0, standInId = 0;
  ASSERT_NO_FATAL_FAILURE(runHost(host, "stdin=obey\n", &hostId, &standInId));
  ASSERT_TRUE(plantEventSource(REG_SZ, host.exe));
  // The uninstaller as built, without any data appended.
  std::string executable = host.dir + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(builtFile("UlvaneUninstall.exe"), executable));

  UninstallerRun run;
  ASSERT_NO_FATAL_FAILURE(confirmAndWaitFor(run, executable, "Uninstall Failed"));
  SERVICE_STATUS status = {};
  DWORD runningId = 0;
  ASSERT_TRUE(queryService(serviceName, &status, &runningId));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), status.dwCurrentState);
  EXPECT_EQ(hostId, runningId);
  EXPECT_EQ("", host.standIn.stdinBytes());
  EXPECT_EQ(host.exe, eventMessageFile());
  for (const char* name : {"UlvaneWinservice.exe", "UlvaneWinservice.ini", "stand_in_server.exe"})
    EXPECT_TRUE(pathExists(host.dir + "\\" + name)) << name;
  ASSERT_TRUE(answerMessageBox("Uninstall Failed", "OK", boxTimeout));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(10000, &exitCode));
  EXPECT_EQ(0u, exitCode);
}

}  // namespace
