// The registration's account, start, dependencies and log directory, from
// the settings file, with "-install" and "-update"; and that "-uninstall" and
// "-update" touch only this host's own registration. What Wine shows is
// read from its Service Control Manager after runs of the real program:
// every refusal, the account and start type that QueryServiceConfigA reads
// back, the log that a service run writes in "servicelogdir". What it does
// not (the delayed start, the SID type, the dependency list, the log-on
// right, the directory's DACL, accounts it does not know) is read from the
// calls as host_control_probe records them, with Wine reporting Windows
// 2000, XP, Vista and 10.
#include "host_copy.h"
#include "registered_service.h"
#include "service_sid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulvane_test;
using namespace host_test;

namespace {

// Tells whether the host's event source is registered. Any failure to open the key counts as "not
// found", so a true result proves the key is there, while a false one does not say why the open
// failed. The key is opened for query only and closed at once, so it stays free to be deleted by a
// later "-uninstall".
bool eventSourceFound() {
  HKEY key = nullptr;
  std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + hostServiceName;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The opening of a successful install's output. Tests append the "It runs as ..." line and any
// "Granted ..." lines, then pass the whole through asWritten() before comparing. The line ends
// here are therefore a bare \n, although the program's output holds \r\n.
const char* const installed =
    "Successfully installed Ulvane 2000/NT service \"Ulvane Server Manager\".\n"
    "Service will automatically start after reboot, or\n"
    "may be manually started from the Control Panel.\n";
// Both prefixes are std::string, so that a literal can be appended with +. What follows them is
// the same for "-install" and "-update", which lets one Refusal::message serve both runs.
const std::string installRefusal = "Cannot install as 2000/NT service: ";
const std::string updateRefusal = "Cannot update 2000/NT service \"Ulvane Server Manager\": ";

// A directory for logs, outside the host's.
std::string logDirectoryOutside(const char* stem) { return freshDirectory(stem) + "\\logs"; }

// -----------------------------------------------------------------------------
// Refusals, with the real program: exit code 2, nothing registered.

struct Refusal {
  const char* name;
  const char* version;  // what Wine reports to the host
  // Goes through expand() as well, because a case may need the host's directory inside a setting,
  // as in "servicelogdir: {dir}\logs", and that directory is known only once the HostCopy exists.
  std::string settings;
  std::string message;  // after the refusal's opening; {dir} is the host's directory, {sys:N} error N's text
};

// Replaces each placeholder in place and searches again from the start, so a replacement must not
// contain the placeholder itself, or the loop would not end. For "{sys:1060}" the number starts 5
// characters after the brace, strtoul stops at '}', and end - at + 1 = 10 characters give way to
// the system's text for error 1060. Every "{sys:" needs its closing brace.
std::string expand(std::string text, const HostCopy& host) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, host.dir);
  for (size_t at; (at = text.find("{sys:")) != std::string::npos;) {
    size_t end = text.find('}', at);
    DWORD code = strtoul(text.c_str() + at + 5, nullptr, 10);
    text.replace(at, end - at + 1, systemText(code));
  }
  return text;
}

// GoogleTest finds this overload through the argument's type and uses it to print the parameter.
// Without it, the test list and failure messages would show the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

// Holds no state: what a case needs comes from GetParam(), and the host copy is made in the test
// body, since the settings can be expanded only against that copy's directory.
class RegistrationRefusal : public ::testing::TestWithParam<Refusal> {};

// Runs each case twice against the same settings. "-install" comes first, while no registration
// exists, so that "nothing registered" can be checked; only then is a registration made for
// "-update" to leave alone.
TEST_P(RegistrationRefusal, ExitCode2WithTheSettingNamedAndNothingRegistered) {
  const Refusal& c = GetParam();
  HostCopy host("Ulvane refusal");
  ASSERT_TRUE(host.writeStandInSettings(expand(c.settings, host)));
  // Set before the first run, since the refusals about account kinds depend on the Windows version
  // the host sees. The setting goes by program name, so it holds for the "-update" run below too.
  ASSERT_TRUE(setWindowsVersionFor("UlvaneWinservice.exe", c.version));
  ProcessResult r = host.run("-install");
  EXPECT_EQ(2u, r.exitCode);
  // The whole output is compared, not searched, so a second message or a partial success line
  // after the refusal would fail the case.
  EXPECT_EQ(asWritten(installRefusal + expand(c.message, host) + "\n"), r.out);
  EXPECT_FALSE(registration(hostServiceName).found);
  EXPECT_FALSE(eventSourceFound());

  // The same settings refused by an update of a registration that exists,
  // which stays as it was.
  ASSERT_TRUE(createService(hostServiceName, "\"" + host.exe + "\"", SERVICE_DEMAND_START));
  // The registration was made with demand start on purpose. Settings without servicestart mean
  // automatic start, so an update that went through despite the refusal would show as a changed
  // start type below.
  r = host.run("-update");
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_EQ(asWritten(updateRefusal + expand(c.message, host) + "\n"), r.out);
  Registration after = registration(hostServiceName);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), after.startType);
  EXPECT_EQ("LocalSystem", after.account);
  EXPECT_TRUE(host.standIn.record().empty());
}

// The shared end of three messages: the log directory is the installation directory, lies inside
// it, or holds it.
const char* const mustLieOutside = "it must lie outside it, since the account may write there.";

// Each case is built so that only its own check can refuse it. UnknownAccount gives a
// servicelogdir, for instance, or the missing directory could be the reason instead. The version
// cases sit just below the limit: win2k for an account that needs XP, vista for one that needs
// Windows 7, win7 for one that needs Windows 8. The first field becomes the test's name, so it
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, RegistrationRefusal,
    ::testing::Values(
        Refusal{"StartValue", "win10", "servicestart: disabled\r\n",
                "servicestart disabled is none of auto, delayed and manual."},
        Refusal{"AnotherServicesVirtualAccount", "win10", "serviceaccount: NT SERVICE\\Other\r\n",
                "serviceaccount NT SERVICE\\Other is not an account this service can run as (LocalSystem, "
                "LocalService, NetworkService, NT SERVICE\\UlvaneServerManager, DOMAIN\\name$, DOMAIN\\user, "
                ".\\user or user@domain)."},
        Refusal{"UnknownAccount", "winxp", "serviceaccount: .\\nobody-here\r\nservicelogdir: C:\\UlvaneLogs\r\n",
                "serviceaccount .\\nobody-here: {sys:1332}"},
        Refusal{"LocalServiceOnWindows2000", "win2k", "serviceaccount: LocalService\r\n",
                "serviceaccount NT AUTHORITY\\LocalService needs Windows XP or later; this Windows has no such "
                "account."},
        Refusal{"VirtualAccountOnVista", "vista", "serviceaccount: NT SERVICE\\UlvaneServerManager\r\n",
                "serviceaccount NT SERVICE\\UlvaneServerManager needs Windows 7 and Windows Server 2008 R2 or "
                "later; this Windows has no such account."},
        Refusal{"GroupManagedAccountOnWindows7", "win7", "serviceaccount: CORP\\ulvane$\r\n",
                "serviceaccount CORP\\ulvane$ needs Windows 8 and Windows Server 2012 or later; this Windows has "
                "no such account."},
        Refusal{"NoLogDirectory", "winxp", "serviceaccount: NetworkService\r\n",
                "serviceaccount NT AUTHORITY\\NetworkService needs servicelogdir: a directory outside the "
                "installation directory where the service may write its log, since an account that may write "
                "where the host lies may replace the programs that administrators and the Service Control "
                "Manager run."},
        Refusal{"LogDirectoryIsTheInstallation", "winxp", "serviceaccount: LocalService\r\nservicelogdir: {dir}\\\r\n",
                std::string("servicelogdir {dir}\\ is the installation directory; with serviceaccount NT "
                            "AUTHORITY\\LocalService ") + mustLieOutside},
        Refusal{"LogDirectoryInside", "winxp", "serviceaccount: LocalService\r\nservicelogdir: {dir}\\logs\r\n",
                std::string("servicelogdir {dir}\\logs lies inside the installation directory {dir}; with "
                            "serviceaccount NT AUTHORITY\\LocalService ") + mustLieOutside},
        Refusal{"LogDirectoryAbove", "winxp", "serviceaccount: LocalService\r\nservicelogdir: C:\\\r\n",
                std::string("servicelogdir C:\\ holds the installation directory {dir}; with serviceaccount NT "
                            "AUTHORITY\\LocalService ") + mustLieOutside},
        Refusal{"LogDirectoryRelative", "winxp", "serviceaccount: LocalService\r\nservicelogdir: logs\r\n",
                "servicelogdir logs is not a full path (such as D:\\UlvaneLogs)."},
        Refusal{"DependencyNotRegistered", "win10", "servicedependson: UlvaneNoSuchService\r\n",
                "servicedependson names UlvaneNoSuchService, which is not a registered service: {sys:1060}"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// -----------------------------------------------------------------------------
// What Wine reads back, with the real program. Wine reports XP to it, the
// newest Windows whose registration Wine takes whole (it refuses the SID
// type that Vista and later are given).

TEST(RegistrationAccount, InstallThenUpdateAsQueryServiceConfigReadsThemBack) {
  // Three runs work on one registration: LocalService with manual start, then NetworkService with
  // servicestart left out, then no keys at all. Since each run starts from what the last one left,
  // a key that an update failed to reset would show its old value.
  HostCopy host("Ulvane account");
  std::string logs = logDirectoryOutside("Ulvane account logs");
  ASSERT_TRUE(setWindowsVersionFor("UlvaneWinservice.exe", "winxp"));
  ASSERT_TRUE(host.writeStandInSettings("serviceaccount: LocalService\r\nservicestart: manual\r\nservicelogdir: " +
                                        logs + "\r\n"));
  ProcessResult r = host.run("-install");
  // The program's exit code 1 means success here and 2 a refusal or a failure, so the usual "0 is
  // good" does not hold. The output is streamed in to show why a run failed.
  EXPECT_EQ(1u, r.exitCode) << r.out;
  EXPECT_EQ(asWritten(std::string(installed) +
                      "It runs as NT AUTHORITY\\LocalService, starts manual, depends on none.\n"
                      "Granted Modify on " + logs + " to NT AUTHORITY\\LocalService.\n"),
            r.out);
  Registration reg = registration(hostServiceName);
  ASSERT_TRUE(reg.found);
  EXPECT_EQ("NT AUTHORITY\\LocalService", reg.account);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), reg.startType);
  EXPECT_TRUE(isDirectory(logs)) << "made by the install";

  // The account is typed in lower case, yet the output and the registration must show the spelling
  // "NT AUTHORITY\NetworkService". With servicestart absent, the start type must go from manual
  // back to automatic, not stay as the install set it.
  ASSERT_TRUE(host.writeStandInSettings("serviceaccount: nt authority\\networkservice\r\nservicelogdir: " + logs +
                                        "\r\n"));
  r = host.run("-update");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  EXPECT_EQ(asWritten("Updated Ulvane 2000/NT service \"Ulvane Server Manager\": \"" + host.exe +
                      "\", running as NT AUTHORITY\\NetworkService, starting automatic, depending on none.\n"
                      "Granted Modify on " + logs + " to NT AUTHORITY\\NetworkService.\n"),
            r.out);
  reg = registration(hostServiceName);
  EXPECT_EQ("NT AUTHORITY\\NetworkService", reg.account);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), reg.startType);

  // Without the keys an update gives back what -install has always made.
  ASSERT_TRUE(host.writeStandInSettings());
  // Spelled with a slash and in capitals to show that this form is accepted as well as "-update".
  r = host.run("/UPDATE");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  reg = registration(hostServiceName);
  EXPECT_EQ("LocalSystem", reg.account);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), reg.startType);
  // The path is registered in quotes and without arguments. The quotes matter because the copy's
  // directory name may hold spaces, at which an unquoted path could be split.
  EXPECT_EQ("\"" + host.exe + "\"", reg.binaryPath);
}

TEST(RegistrationUpdate, NoServiceIs1060AndARunningServiceHearsOfItsNextStart) {
  // Goes through the states an update can meet, in turn: no registration, one whose program is
  // gone, two that merely resemble that, and a running service. The service name is the same
  // throughout, so each registration must be deleted before the next is created.
  HostCopy host("Ulvane update");
  ASSERT_TRUE(host.writeStandInSettings());
  ProcessResult r = host.run("-update");
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_EQ(asWritten("Cannot access 2000/NT service \"Ulvane Server Manager\" for update: " +
                      systemText(ERROR_SERVICE_DOES_NOT_EXIST) + "\n"),
            r.out);
  EXPECT_FALSE(registration(hostServiceName).found);

  // A registration left by a moved installation (its program gone) gets
  // this host's path; one whose program is there is refused (below).
  ASSERT_TRUE(createService(hostServiceName, "\"C:\\Old place\\UlvaneWinservice.exe\" -x", SERVICE_DEMAND_START));
  // The old path is quoted, so where the program ends and "-x" begins is certain. The file name is
  // the host's own and nothing lies at that path, so the update takes the registration over; the
  // argument does not survive it, and the message names the old path without quotes or argument.
  r = host.run("-update");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  EXPECT_EQ(asWritten("Updated Ulvane 2000/NT service \"Ulvane Server Manager\": \"" + host.exe +
                      "\", running as LocalSystem, starting automatic, depending on none.\n"
                      "Its program was C:\\Old place\\UlvaneWinservice.exe, which is no longer there.\n"),
            r.out);
  EXPECT_EQ("\"" + host.exe + "\"", registration(hostServiceName).binaryPath);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), registration(hostServiceName).startType);
  EXPECT_TRUE(eventSourceFound()) << "the event source names the host's new place";
  ASSERT_TRUE(deleteService(hostServiceName));

  // Only a program of the host's name counts as moved away: not another
  // program, nor one whose unquoted path has arguments after it.
  for (const char* other : {"\"C:\\Gone\\other.exe\"", "C:\\Gone\\UlvaneWinservice.exe -x"}) {
    ASSERT_TRUE(createService(hostServiceName, other, SERVICE_DEMAND_START));
    // Both registrations name programs that do not exist, so a missing file alone is not enough
    // for a takeover. The unchanged binary path below shows that the refusal came before any
    // change.
    r = host.run("-update");
    EXPECT_EQ(2u, r.exitCode) << other;
    EXPECT_EQ(other, registration(hostServiceName).binaryPath);
    ASSERT_TRUE(deleteService(hostServiceName));
  }
  // And -uninstall removes not even a registration whose program is gone.
  ASSERT_TRUE(createService(hostServiceName, "\"C:\\Old place\\UlvaneWinservice.exe\"", SERVICE_DEMAND_START));
  // "-uninstall" is stricter than "-update": the same kind of registration that an update takes
  // over, with the host's file name and its program gone, is refused here with exit code 2 and
  // stays.
  EXPECT_EQ(2u, host.run("-uninstall").exitCode);
  EXPECT_TRUE(registration(hostServiceName).found);
  ASSERT_TRUE(deleteService(hostServiceName));

  // Position 0 means that the output begins with the success text. A text that is not found gives
  // npos, which is not 0, so this one comparison also catches a failed install.
  ASSERT_EQ(0u, host.run("-install").out.find("Successfully installed"));
  ASSERT_TRUE(startService(hostServiceName));
  // The update must meet a service that is really running, or the line about its next start would
  // have no cause. The new settings are written only after this wait, so the run itself starts
  // with the old ones.
  ASSERT_TRUE(waitForServiceState(hostServiceName, SERVICE_RUNNING, 20000));
  ASSERT_TRUE(host.writeStandInSettings("servicestart: manual\r\n"));
  r = host.run("-update");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  // This searches the raw output, so the \r\n pairs are written out. The leading one shows that
  // the message stands on a line of its own.
  EXPECT_NE(std::string::npos, r.out.find("\r\nThe service runs: this takes effect at its next start.\r\n")) << r.out;
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), registration(hostServiceName).startType);
  SERVICE_STATUS status = {};
  EXPECT_TRUE(controlService(hostServiceName, SERVICE_CONTROL_STOP, &status));
  // A stop control can return while the service is still stopping, so the test waits for STOPPED
  // before it ends and the host copy goes out of scope.
  EXPECT_TRUE(waitForServiceState(hostServiceName, SERVICE_STOPPED, 20000));
}

// -----------------------------------------------------------------------------
// Only this host's own registration.

TEST(OwnRegistration, AnotherCopyNeitherRemovesNorUpdatesTheInstalledService) {
  // Two copies of the host share one service name, and only the first is registered. The second
  // asks for manual start, so an update it was wrongly allowed to make would show in the start
  // type as well as in the path.
  HostCopy installedCopy("Ulvane installed");
  HostCopy testCopy("Ulvane test copy");
  ASSERT_TRUE(installedCopy.writeStandInSettings());
  ASSERT_TRUE(testCopy.writeStandInSettings("servicestart: manual\r\n"));
  ASSERT_EQ(0u, installedCopy.run("-install").out.find("Successfully installed"));

  ProcessResult r = testCopy.run("-uninstall");
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_EQ(asWritten("Cannot uninstall 2000/NT service \"Ulvane Server Manager\": it is registered for another "
                      "program, " + installedCopy.exe + ". Nothing was removed.\n"),
            r.out);
  r = testCopy.run("-update");
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_EQ(asWritten(updateRefusal + "it is registered for another program, " + installedCopy.exe +
                      ". Nothing was changed.\n"),
            r.out);
  // Read after both refused runs, so these checks cover "-uninstall" and "-update" together: the
  // registration, its path, its start type and the event source must all have survived.
  Registration reg = registration(hostServiceName);
  ASSERT_TRUE(reg.found);
  EXPECT_EQ("\"" + installedCopy.exe + "\"", reg.binaryPath);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), reg.startType);
  EXPECT_TRUE(eventSourceFound());

  // Its own, named in another letter case (as an administrator may type
  // it), is its own.
  std::string upper = installedCopy.exe;
  // toupper is defined only for values of unsigned char and EOF; a path character above 127 in a
  // signed char would be negative, hence the cast first.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // The name must be free before the service can be registered again with the path in capitals.
  // "-uninstall" then has to recognise the path as its own although the letters differ in case.
  ASSERT_TRUE(deleteService(hostServiceName));
  ASSERT_TRUE(createService(hostServiceName, "\"" + upper + "\""));
  r = installedCopy.run("-uninstall");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  EXPECT_FALSE(registration(hostServiceName).found);
  EXPECT_FALSE(eventSourceFound());
}

// -----------------------------------------------------------------------------
// The log of a service run, in servicelogdir.

TEST(ServiceLogDirectory, AServiceRunWritesItsLogThereAndNoneBesideTheHost) {
  HostCopy host("Ulvane log dir");
  std::string logs = logDirectoryOutside("Ulvane run logs");
  ASSERT_TRUE(host.writeStandInSettings("servicelogdir: " + logs + "\r\n"));
  // The process prints one line and ends by itself, so the service reaches STOPPED without a stop
  // control, and the log holds a whole run from start to end.
  ASSERT_TRUE(host.standIn.setBehaviour("stdout=out of the server manager\nlifetime-ms=0\n"));
  ProcessResult r = host.run("-install");
  ASSERT_EQ(1u, r.exitCode) << r.out;
  // No "Granted Modify" line is expected: with LocalSystem the directory is made, but no access is
  // granted. Comparing the whole output proves the line's absence.
  EXPECT_EQ(asWritten(std::string(installed) + "It runs as LocalSystem, starts automatic, depends on none.\n"), r.out);
  EXPECT_TRUE(isDirectory(logs));
  ASSERT_TRUE(startService(hostServiceName));
  std::string log = logs + "\\UlvaneWinservice.log", text;
  // The log is read afresh at each try, and text keeps the latest reading. Waiting for the STOPPED
  // line, which comes at the end of the run, means the searches below look at a log that already
  // holds the earlier lines. On a timeout the message shows how far the log got.
  EXPECT_TRUE(waitUntil(Deadline(20000), [&] {
    return readFile(log, &text) && text.find(": reported STOPPED (") != std::string::npos;
  })) << text;
  EXPECT_NE(std::string::npos, text.find("UlvaneWinservice: service run started")) << text;
  EXPECT_NE(std::string::npos, text.find("out of the server manager")) << text;
  EXPECT_FALSE(pathExists(host.dir + "\\UlvaneWinservice.log"));
}

// -----------------------------------------------------------------------------
// What Wine does not show, as the probe records the calls.

struct VersionCase {
  const char* version;
  // True for Vista and every later version, not for Vista alone: win10 has it set too. It selects
  // the expected delayed start, SID type and grantee.
  bool vista;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.version; }

// Runs the probe program in the host's place and checks the calls it writes to probe.log, one per
// line. Each test runs once per VersionCase, so the expectations branch on GetParam().vista or on
// the version's name.
class RecordedRegistration : public ::testing::TestWithParam<VersionCase> {
 protected:
  HostCopy probe{"Ulvane recorded registration", "host_control_probe.exe", "host_control_probe.exe"};
  std::string logs = logDirectoryOutside("Ulvane recorded logs");
  // The SID the probe is to answer with for accounts that Wine does not know. Both CORP accounts
  // get the same one, so a test can expect userSid whichever of them it uses.
  const std::string userSid = "S-1-5-21-1004336348-1177238915-682003330-1012";

  // Everything here must be in place before the first run. The two dependencies have to be real
  // registrations, because a servicedependson that names an unregistered service is refused.
  void SetUp() override {
    ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", GetParam().version));
    ASSERT_TRUE(writeFile(probe.dir + "\\probe.accounts", "CORP\\svc-ulvane=" + userSid + "\r\nCORP\\ulvane$=" +
                                                               userSid + "\r\n"));
    ASSERT_TRUE(createService("UlvaneTestDependencyA", "\"C:\\a.exe\""));
    ASSERT_TRUE(createService("UlvaneTestDependencyB", "\"C:\\b.exe\""));
  }
  // The results are ignored on purpose: GoogleTest calls TearDown even when an assertion in SetUp
  // failed, and then one or both services may not exist.
  void TearDown() override {
    deleteService("UlvaneTestDependencyA");
    deleteService("UlvaneTestDependencyB");
  }

  // Returns the log's lines that begin with the prefix, in the order of the calls and without
  // their line ends. Text after the last \n is left out, so a half-written line does not count.
  // The space at a prefix's end matters: "right add " finds additions only, "right " every call
  // about rights. An empty result is how the tests show that a call was never made.
  std::vector<std::string> recorded(const char* prefix) const {
    std::string text;
    std::vector<std::string> lines;
    readFile(probe.dir + "\\probe.log", &text);
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = text.substr(start, nl - start);
      if (line.compare(0, strlen(prefix), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }
  // The configuration levels passed, without the answers.
  std::vector<std::string> levels() const {
    // Keeps lines such as "config level=3 delayed=1" and drops those with a result, a description
    // or a reset period. The order is kept, so comparing with a list also checks the order of the
    // calls.
    std::vector<std::string> found;
    for (const std::string& line : recorded("config "))
      if (line.find(" result=") == std::string::npos && line.find(" description=") == std::string::npos &&
          line.find(" reset=") == std::string::npos)
        found.push_back(line);
    return found;
  }
  std::string serviceSidText() const {
    char sid[96];
    // Computed from the service's name instead of looked up, since Wine does not know the
    // service's SID.
    EXPECT_TRUE(formatServiceSid(hostServiceName, sid, sizeof sid));
    return sid;
  }
  // The entry of the log directory's DACL that the host added.
  std::vector<std::string> grants() const {
    std::vector<std::string> found;
    for (const std::string& line : recorded("ace "))
      if (line.find(" mask=0x1301bf ") != std::string::npos) found.push_back(line);
    return found;
  }
};

TEST_P(RecordedRegistration, AUserAccountWithItsPasswordDelayedWithDependencies) {
  // The fullest registration: a user account, a password, a delayed start, two dependencies and a
  // log directory in one install. It checks the recorded calls first, then the output, then what
  // Wine itself reads back.
  ASSERT_TRUE(probe.writeStandInSettings("serviceaccount: CORP\\svc-ulvane\r\nservicestart: delayed\r\n"
                                         "servicedependson: UlvaneTestDependencyA; UlvaneTestDependencyB\r\n"
                                         "servicelogdir: " + logs + "\r\n"));
  // The password holds a space and a semicolon, which must arrive unchanged, although a semicolon
  // separates names in servicedependson. Only the first line is the password, without its \r\n;
  // the second must not appear anywhere.
  ProcessResult r = probe.runWithInput("-install", "pass word;1\r\nnot read\r\n");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  EXPECT_EQ("", r.err);

  std::vector<std::string> create = recorded("create ");
  ASSERT_EQ(1u, create.size());
  // start=2 is automatic start even though the settings say delayed: the delay is a separate
  // setting, made afterwards as "config level=3 delayed=1" and only from Vista on.
  EXPECT_EQ("create name=UlvaneServerManager display=Ulvane Server Manager start=2 binary=\"" + probe.exe +
                "\" dependencies=UlvaneTestDependencyA;UlvaneTestDependencyB account=CORP\\svc-ulvane "
                "password=pass word;1 result=1",
            create[0]);
  // Stays empty before Vista, where none of these levels may be passed at all.
  std::vector<std::string> expected = {};
  if (GetParam().vista)
    expected = {"config level=4 non-crash=1", "config level=7 timeout=190000", "config level=3 delayed=1",
                "config level=5 sid-type=1"};
  EXPECT_EQ(expected, levels());
  EXPECT_EQ(std::vector<std::string>{"lookup name=CORP\\svc-ulvane result=0 sid=" + userSid}, recorded("lookup "));
  std::vector<std::string> add = recorded("right add ");
  ASSERT_EQ(1u, add.size()) << "Wine's policy holds no right, so it is added";
  EXPECT_EQ("right add sid=" + userSid + " right=SeServiceLogonRight result=0", add[0]);
  // Modify, inherited by files and directories (OBJECT_INHERIT 1 | CONTAINER_INHERIT 2).
  std::string grantee = GetParam().vista ? serviceSidText() : userSid;
  // From Vista on the service has a SID of its own, so the directory is opened to this one
  // service. Before that, only the account's SID is there to grant to.
  EXPECT_EQ(std::vector<std::string>{"ace type=0 flags=3 mask=0x1301bf sid=" + grantee}, grants());
  EXPECT_EQ(std::vector<std::string>{"dacl path=" + logs + " result=0"}, recorded("dacl "));

  std::string expectedOut = std::string(installed) +
                            "It runs as CORP\\svc-ulvane, starts " +
                            (GetParam().vista ? "automatic (delayed)" : "automatic") +
                            ", depends on UlvaneTestDependencyA, UlvaneTestDependencyB.\n";
  if (!GetParam().vista) expectedOut += "A delayed start needs Windows Vista or later: the service starts automatically.\n";
  expectedOut += "Granted \"Log on as a service\" (SeServiceLogonRight) to CORP\\svc-ulvane.\n"
                 "Granted Modify on " + logs + " to " + (GetParam().vista ? "NT SERVICE\\UlvaneServerManager" :
                                                          "CORP\\svc-ulvane") + ".\n";
  EXPECT_EQ(asWritten(expectedOut), r.out);
  Registration reg = registration(hostServiceName);
  EXPECT_EQ("CORP\\svc-ulvane", reg.account);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), reg.startType);
}

TEST_P(RecordedRegistration, WithoutAPasswordNothingIsRegistered) {
  ASSERT_TRUE(probe.writeStandInSettings("serviceaccount: CORP\\svc-ulvane\r\nservicelogdir: " + logs + "\r\n"));
  // The first input ends without a line, the second holds an empty one. Both must count as no
  // password.
  for (const char* input : {"", "\r\n"}) {
    ProcessResult r = probe.runWithInput("-install", input);
    EXPECT_EQ(2u, r.exitCode);
    EXPECT_EQ(asWritten(installRefusal + "serviceaccount CORP\\svc-ulvane needs its password, one line on standard "
                                         "input (the settings file never holds it).\n"),
              r.out);
  }
  // The log covers both runs, so these checks hold for either input. The path in logs was never
  // created by the test, so its absence shows that the refusal comes before the directory is made.
  EXPECT_TRUE(recorded("create ").empty());
  EXPECT_TRUE(recorded("right ").empty());
  EXPECT_TRUE(recorded("dacl ").empty());
  EXPECT_FALSE(registration(hostServiceName).found);
  EXPECT_FALSE(pathExists(logs));
}

// Each Windows to an account it has: a user account on Windows 2000, the
// built-in ones on XP and Vista, a group managed one on Windows 10.
TEST_P(RecordedRegistration, UpdateGivesThePasswordOnlyToAUserAccount) {
  // Starts from a plain LocalSystem install, so the levels counted next are what every install
  // sets. The SID type recorded later can then come only from the update.
  ASSERT_TRUE(probe.writeStandInSettings());
  ASSERT_EQ(1u, probe.run("-install").exitCode);
  EXPECT_TRUE(levels().size() == (GetParam().vista ? 2u : 0u)) << "LocalSystem as ever: no delayed start, no SID type";

  std::string version = GetParam().version;
  std::string account = version == "win10" ? "CORP\\ulvane$" : version == "vista" ? "NetworkService" : "LocalService";
  std::string registered = version == "win10"   ? "CORP\\ulvane$"
                           : version == "vista" ? "NT AUTHORITY\\NetworkService"
                                                : "NT AUTHORITY\\LocalService";
  if (std::string(GetParam().version) == "win2k") {
    account = ".\\ulvane";  // a user account: the only kind Windows 2000 has besides LocalSystem
    registered = ".\\ulvane";
  }
  ASSERT_TRUE(probe.writeStandInSettings("serviceaccount: " + account + "\r\nservicestart: manual\r\n"
                                         "servicelogdir: " + logs + "\r\n"));
  // Replaces the file from SetUp. The entry has no ".\" in front, unlike the name in the settings
  // and in the registration.
  if (registered == ".\\ulvane") {
    ASSERT_TRUE(writeFile(probe.dir + "\\probe.accounts", "ulvane=" + userSid + "\r\n"));
  }
  // The password is offered on every version, whatever the account. Only the user account may pass
  // it on; for the others the recorded call must say null, which shows that the input was not
  // used.
  ProcessResult r = probe.runWithInput("-update", "secret\r\n");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  std::vector<std::string> change = recorded("change ");
  ASSERT_EQ(1u, change.size());
  EXPECT_EQ("change start=3 binary=\"" + probe.exe + "\" dependencies=(none) account=" + registered +
                " password=" + (registered == ".\\ulvane" ? "secret" : "null") + " display=Ulvane Server Manager result=1",
            change[0]);
  Registration reg = registration(hostServiceName);
  EXPECT_EQ(registered, reg.account);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), reg.startType);
  std::vector<std::string> sidType = recorded("config level=5 sid-type");
  if (GetParam().vista)
    EXPECT_EQ(std::vector<std::string>{"config level=5 sid-type=1"}, sidType);
  else
    EXPECT_TRUE(sidType.empty());
  // 13 is the length of "NT AUTHORITY\", backslash included. On XP and Vista this is true and no
  // right is added; the accounts used on Windows 2000 and 10 need one addition each.
  bool builtIn = registered.compare(0, 13, "NT AUTHORITY\\") == 0;
  EXPECT_EQ(builtIn ? 0u : 1u, recorded("right add ").size()) << "the built-in accounts have the right already";
  // From Vista on the grant goes to the service's SID even when the account is NetworkService.
  // Before that it goes to the account: userSid on Windows 2000, and on XP S-1-5-19, the
  // well-known SID of LocalService.
  std::string grantee = GetParam().vista ? serviceSidText() : registered == ".\\ulvane" ? userSid : "S-1-5-19";
  EXPECT_EQ(std::vector<std::string>{"ace type=0 flags=3 mask=0x1301bf sid=" + grantee}, grants());
}

TEST_P(RecordedRegistration, ARefusedRightOrSidTypeSaysHowAndGivesExitCode2) {
  // The 5 is the error the probe is to give for calls about rights; it is ERROR_ACCESS_DENIED,
  // whose text the output must quote.
  ASSERT_TRUE(writeFile(probe.dir + "\\probe.refuse", "rights 5\r\n"));
  ASSERT_TRUE(probe.writeStandInSettings("serviceaccount: CORP\\svc-ulvane\r\nservicelogdir: " + logs + "\r\n"));
  ProcessResult r = probe.runWithInput("-install", "secret\n");
  // Exit code 2 does not mean here that nothing was registered. The service exists when the right
  // is refused, and the code says that a step is left to do by hand.
  EXPECT_EQ(2u, r.exitCode);
  EXPECT_NE(std::string::npos, r.out.find("Could not grant \"Log on as a service\" (SeServiceLogonRight) to "
                                          "CORP\\svc-ulvane: " + asWritten(systemText(ERROR_ACCESS_DENIED))))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Grant it in Local Security Policy")) << r.out;
  // Compares two truths, so it checks both ways: from Vista on the message must be there, and
  // before Vista, where no SID type is set, it must not.
  EXPECT_EQ(GetParam().vista, r.out.find("Could not give the service its own SID") != std::string::npos) << r.out;
  EXPECT_TRUE(registration(hostServiceName).found) << "the registration stays; the right can be granted by hand";
}

// The service's virtual account: no password, no right to grant (Windows
// gives it), its SID derived from the name, which Wine does not know.
TEST(RecordedVirtualAccount, OnWindows10ItsOwnSidIsGrantedTheLogDirectory) {
  // Stands outside the fixture because the virtual account needs Windows 7 or later, so of the
  // fixture's versions only win10 could run it.
  HostCopy probe{"Ulvane virtual account", "host_control_probe.exe", "host_control_probe.exe"};
  std::string logs = logDirectoryOutside("Ulvane virtual logs");
  ASSERT_TRUE(setWindowsVersionFor("host_control_probe.exe", "win10"));
  ASSERT_TRUE(probe.writeStandInSettings("serviceaccount: NT SERVICE\\UlvaneServerManager\r\nservicelogdir: " +
                                         logs + "\r\n"));
  // Run without any input: this account must not ask for a password, or the install would be
  // refused as it is for a user account.
  ProcessResult r = probe.run("-install");
  EXPECT_EQ(1u, r.exitCode) << r.out;
  std::string log;
  ASSERT_TRUE(readFile(probe.dir + "\\probe.log", &log));
  char sid[96];
  ASSERT_TRUE(formatServiceSid(hostServiceName, sid, sizeof sid));
  EXPECT_NE(std::string::npos, log.find(" account=NT SERVICE\\UlvaneServerManager password=null result=1\n")) << log;
  EXPECT_NE(std::string::npos, log.find("config level=5 sid-type=1\n")) << log;
  // The \n after the SID ties the match to the line's end, so a longer SID that merely begins with
  // this one would not pass.
  EXPECT_NE(std::string::npos, log.find("ace type=0 flags=3 mask=0x1301bf sid=" + std::string(sid) + "\n")) << log;
  // These two search the whole log: the account is never looked up, since its SID comes from the
  // name, and no right is read or added.
  EXPECT_EQ(std::string::npos, log.find("lookup ")) << log;
  EXPECT_EQ(std::string::npos, log.find("right ")) << log;
  EXPECT_EQ("NT SERVICE\\UlvaneServerManager", registration(hostServiceName).account);
}

// Two versions on each side of Vista, where the calls change. The flag must agree with the name,
// since the tests use both.
INSTANTIATE_TEST_SUITE_P(Versions, RecordedRegistration,
                         ::testing::Values(VersionCase{"win2k", false}, VersionCase{"winxp", false},
                                           VersionCase{"vista", true}, VersionCase{"win10", true}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.version);
                         });

}  // namespace
