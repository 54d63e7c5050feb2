// The removal, step by step: reads the appended data and removes the product;
// a step that fails is skipped silently, and what stayed is counted for the
// last box or the silent run's exit code, and told in the log when there is
// one.
#include <windows.h>

#include "ascii_text.h"
#include "dde_client.h"
#include "listed_removal.h"
#include "program_group_folders.h"
#include "removal_log.h"
#include "removal_log_text.h"
#include "removal_outcome.h"
#include "removal_paths.h"
#include "self_removal.h"
#include "service_removal.h"
#include "system_error_text.h"
#include "command_line.h"
#include "product_service.h"
#include "uninstall_data.h"
#include "uninstall_entry.h"
#include "uninstall_worker.h"
#include "uninstaller_window.h"
#include "windows_process.h"
#include "windows_removal.h"

namespace {

// The directory of the executable, ending in a backslash; only the thread
// that removes touches it.
char InstallDirectory[removalPathSize];

// The command line's arguments and the log it asks for: written by the main
// thread before the worker starts, only read after that.
char Arguments[1024];
LogSwitch LogAsked = LogSwitch::absent;
char LogName[removalPathSize];

// One removal: what it left, and its log with where the log's opening got
// to. A local of the thread that removes.
struct RemovalRun {
  RemovalOutcome outcome;
  RemovalLog log;
  LogOpening logOpening = LogOpening::none;
};

const char uninstallKey[] = ULVANE_UNINSTALL_PARENT_KEY "\\" ULVANE_UNINSTALL_KEY_NAME;

const char* serviceFateWords(ServiceFate fate) {
  switch (fate) {
    case ServiceFate::noManager: return "stayed: the Service Control Manager could not be reached";
    case ServiceFate::notRegistered: return "not registered";
    case ServiceFate::another: return "left alone: its program lies outside this installation";
    case ServiceFate::unknown: return "stayed: it could not be opened, or its program not read";
    case ServiceFate::notStopped: return "stayed: it could not be stopped";
    case ServiceFate::notDeleted: return "stayed: stopped, but it could not be deleted";
    case ServiceFate::deleted: return "stopped and deleted";
  }
  return "?";
}

// Each name that goes at restart, by its path, for the last box; every
// name's fate in the log.
void noteFate(const ListedNameReport& report, void* context) {
  RemovalRun& run = *static_cast<RemovalRun*>(context);
  if (report.fate == ListedFate::scheduled) noteScheduledName(run.outcome, report.path);
  if (run.log.file == INVALID_HANDLE_VALUE) return;
  char error[256] = "";
  if (report.error) systemErrorText(report.error, error, sizeof error);
  char text[logLineSize];
  nameFateText(report, error, text, sizeof text);
  writeLogLine(run.log, text);
}

// A log of the service's host that was there, removed or not.
void noteHostLog(const ListedNameReport& report, void* context) {
  RemovalRun& run = *static_cast<RemovalRun*>(context);
  if (run.log.file == INVALID_HANDLE_VALUE) return;
  char error[256] = "";
  if (report.error) systemErrorText(report.error, error, sizeof error);
  char text[logLineSize];
  hostLogFateText(report, error, text, sizeof text);
  writeLogLine(run.log, text);
}

void logLine(RemovalRun& run, const char* first, const char* second = "", const char* third = "") {
  if (run.log.file == INVALID_HANDLE_VALUE) return;
  char text[logLineSize] = "";
  appendText(text, sizeof text, first);
  appendText(text, sizeof text, second);
  appendText(text, sizeof text, third);
  writeLogLine(run.log, text);
}

void openLog(RemovalRun& run, const char* executablePath) {
  if (LogAsked == LogSwitch::absent) return;
  run.logOpening =
      LogAsked == LogSwitch::given ? openRemovalLog(run.log, LogName, InstallDirectory) : LogOpening::notWritten;
  writeLogStart(run.log, executablePath, Arguments);
}

void logCounts(RemovalRun& run, const UninstallData& data) {
  if (run.log.file == INVALID_HANDLE_VALUE) return;
  char text[logLineSize] = "uninstall data: ";
  appendNumber(text, sizeof text, data.fileNames.count);
  appendText(text, sizeof text, " files, ");
  appendNumber(text, sizeof text, data.groupItemCaptions.count);
  appendText(text, sizeof text, " group items, ");
  appendNumber(text, sizeof text, data.directoryNames.count);
  appendText(text, sizeof text, " directories; installation directory ");
  appendText(text, sizeof text, InstallDirectory);
  writeLogLine(run.log, text);
}

// Reads the data and removes the product: false, with nothing removed, when
// the data is unreadable or damaged.
bool removeProduct(RemovalRun& run) {
  RemovalOutcome* outcome = &run.outcome;
  char executablePath[removalPathSize];
  UninstallData data;
  // A path cut short would name another file: treated like unreadable data.
  if (!modulePath(nullptr, executablePath, sizeof executablePath) ||
      !installDirectoryOf(executablePath, InstallDirectory, sizeof InstallDirectory))
    return false;
  openLog(run, executablePath);
  if (!readUninstallData(executablePath, data)) {
    logLine(run, "uninstall data: missing, unreadable or damaged; nothing is removed");
    return false;
  }
  logCounts(run, data);

  // Stopped first, so that the host's files are no longer in use.
  ServiceFate service = ServiceFate::noManager;
  char host[removalPathSize];
  outcome->serviceLeft = !removeProductService(InstallDirectory, &service, host, sizeof host);
  logLine(run, "service " ULVANE_PRODUCT_SERVICE_NAME ": ", serviceFateWords(service));
  // With no service of this installation left, nothing writes the host's logs.
  if (!outcome->serviceLeft) removeHostLogs(InstallDirectory, host, data.fileNames, noteHostLog, &run);
  ListedRemovalTally listed;
  listed.sink = noteFate;
  listed.sinkContext = &run;
  removeListedNames(InstallDirectory, data, windowsRemoval, &listed);
  outcome->filesLeft = listed.filesLeft;
  outcome->namesLeftAlone = listed.leftAlone;
  outcome->directoriesLeft = listed.directoriesLeft;
  // Without a shell that answers in time, the group's folders are cleared by
  // hand.
  GroupOverDde overDde = GroupOverDde::noConversation;
  if (removeProgramGroup(&overDde)) {
    logLine(run, "program group \"Ulvane\": deleted by Program Manager over DDE");
  } else {
    logLine(run, "program group \"Ulvane\": ",
            overDde == GroupOverDde::timedOut        ? "Program Manager did not answer over DDE within 8 seconds (time-out)"
            : overDde == GroupOverDde::folderRemains ? "its folder stayed after the deletion over DDE"
                                                     : "no Program Manager answered over DDE",
            "; its folders are cleared by hand");
    ListedRemovalTally group;
    group.sink = noteFate;
    group.sinkContext = &run;
    outcome->groupLeft = !removeProgramGroupFolders(data.groupItemCaptions, windowsRemoval, &group);
    if (outcome->groupLeft) logLine(run, "program group \"Ulvane\": items stayed");
  }
  data.clear();
  // The key in either view counts: both are the product's entry.
  outcome->keyLeft = !removeUninstallEntry(executablePath);
  logLine(run, "uninstall key HKEY_LOCAL_MACHINE\\", uninstallKey,
          outcome->keyLeft ? ": stayed" : ": deleted, not there or another's");
  if (runsOn64BitWindows()) {
    outcome->keyLeft64 = !removeUninstallEntryIn64BitView(executablePath);
    logLine(run, "uninstall key HKEY_LOCAL_MACHINE\\", uninstallKey,
            outcome->keyLeft64 ? " in the 64-bit view: stayed" : " in the 64-bit view: deleted, not there or another's");
  }
  char script[scriptPathSize];
  outcome->selfRemovalLeft = !startSelfRemoval(executablePath, InstallDirectory, script);
  if (outcome->selfRemovalLeft)
    logLine(run, "self-removal script: ", script[0] ? script : "none",
            " could not be written or started; the uninstaller and its directory stay");
  else
    logLine(run, "self-removal script: ", script, " started");
  return true;
}

// The log's last line, and the log closed.
void endLog(RemovalRun& run, int exitCode) {
  char text[logLineSize];
  endText(run.outcome, exitCode, text, sizeof text);
  logLine(run, text);
  closeRemovalLog(run.log);
}

}  // namespace

DWORD reportExtractionFailure(HWND window) {
  MessageBoxA(window,
              "Could not extract un-installation data.\n"
              "The executable may have been corrupted.\n"
              "Please delete files and remove program group items manually.",
              "Uninstall Failed", MB_OK);
  PostMessageA(window, doneMessage, 0, 0);
  return 0;
}

void takeArguments(const char* arguments) {
  Arguments[0] = '\0';
  if (arguments) appendText(Arguments, sizeof Arguments, arguments);
  LogAsked = findLogSwitch(arguments, LogName, sizeof LogName);
}

DWORD WINAPI uninstallWorker(LPVOID parameter) {
  HWND window = static_cast<HWND>(parameter);
  RemovalRun run;
  if (!removeProduct(run)) {
    logLine(run, "end: interactive run; nothing removed");
    closeRemovalLog(run.log);
    reportExtractionFailure(window);
    return 0;
  }
  endLog(run, -1);
  char text[finishedBoxTextSize + 2 * removalPathSize];
  finishedBoxText(run.outcome, InstallDirectory, text, sizeof text);
  if (run.logOpening == LogOpening::insideInstallation) {
    appendText(text, sizeof text, "\n\nThe log ");
    appendText(text, sizeof text, run.log.path[0] ? run.log.path : LogName);
    appendText(text, sizeof text, " was not written: it would lie inside the installation directory, which is removed.");
  }
  MessageBoxA(window, text, "Finished", MB_OK);
  // Posted, not sent: the window procedure ends the loop, the window stays.
  PostMessageA(window, WM_DESTROY, 0, 0);
  return 0;
}

int runSilentRemoval() {
  RemovalRun run;
  if (!removeProduct(run)) {
    logLine(run, "end: exit code 1; nothing removed");
    closeRemovalLog(run.log);
    return exitDataUnreadable;
  }
  int exitCode = silentExitCode(run.outcome);
  endLog(run, exitCode);
  return exitCode;
}
