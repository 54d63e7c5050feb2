// The least a service does to run the server manager: it connects to the
// Service Control Manager, reports RUNNING and starts the program named by its
// argument with CreateProcessA and a pipe as standard input. A stop writes the
// stop byte; STOPPED follows when the program has ended. The baseline of the
// host's start figure, installed and started through the same Service Control
// Manager in the same run (host_bench). Built as the deliverables are.
//   minimal_service.exe PROGRAM
#include <windows.h>

namespace {

char serviceName[] = "UlvaneMinimalService";
char program[MAX_PATH];
char commandLine[MAX_PATH + 2];
SERVICE_STATUS_HANDLE statusHandle;
SERVICE_STATUS status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0, 0, 0, 0};
HANDLE stopWriteEnd;

void WINAPI controlHandler(DWORD control) {
  if (control == SERVICE_CONTROL_STOP && status.dwCurrentState == SERVICE_RUNNING) {
    DWORD written = 0;
    WriteFile(stopWriteEnd, "x", 1, &written, nullptr);
    status.dwCurrentState = SERVICE_STOP_PENDING;
  }
  SetServiceStatus(statusHandle, &status);
}

void WINAPI serviceMain(DWORD, LPSTR*) {
  statusHandle = RegisterServiceCtrlHandlerA(serviceName, controlHandler);
  if (!statusHandle) return;
  SetServiceStatus(statusHandle, &status);

  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd;
  PROCESS_INFORMATION child = {};
  bool started = false;
  if (CreatePipe(&readEnd, &stopWriteEnd, &inheritable, 0)) {
    SetHandleInformation(stopWriteEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    started = CreateProcessA(program, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  }
  if (started) WaitForSingleObject(child.hProcess, INFINITE);
  status.dwCurrentState = SERVICE_STOPPED;
  SetServiceStatus(statusHandle, &status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || lstrlenA(argv[1]) >= MAX_PATH) return 2;
  lstrcpyA(program, argv[1]);
  commandLine[0] = '"';
  lstrcpyA(commandLine + 1, program);
  lstrcatA(commandLine, "\"");
  SERVICE_TABLE_ENTRYA table[] = {{serviceName, serviceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
