// What the recording process access calls play and saw (see
// recording_process_access_calls.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace process_access_test {

struct PlayedSystem {
  DWORD hostProcessId = 4242;
  bool tokenOpens = true;
  bool holdsDebug = true;
  bool debugEnabled = false;
  // An open for ending succeeds without the privilege too (a host of the
  // same user's).
  bool terminateWithoutDebug = false;
  // The program the process with that id runs, as its image path reads
  // (empty: it cannot be read).
  std::string image = "C:\\Ulvane Install\\UlvaneWinservice.exe";
  // The system's processes as a snapshot lists them: id and executable's
  // file name. Only the host's id opens (with `image` as its program).
  bool snapshotWorks = true;
  std::vector<std::pair<DWORD, std::string>> processes = {{4, "System"}, {4242, "UlvaneWinservice.exe"}};
  DWORD tokenAccess = 0;
  DWORD processAccess = 0;  // of the last open
  int processesOpen = 0;
  int tokensOpen = 0;
  std::vector<std::string> calls;
};

extern PlayedSystem played;

}  // namespace process_access_test
