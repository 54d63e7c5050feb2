// removeProgramGroup against Wine's own Program Manager DDE server (hosted by
// the keeper), without any server, with a program whose window reads no
// messages, and against a recording server of the test's that stands in for
// the shell once the keeper's server is gone.
#include <windows.h>
#include <ddeml.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "dde_client.h"
#include "test_support.h"

using namespace ulvane_test;

namespace {

// Where the shell keeps the group "Ulvane" of this prefix's user.
std::string groupFolder() { return programGroupFolder("Ulvane"); }

void expectModuleStateCleared() {
  EXPECT_EQ(0u, ddeClientInstance());
  EXPECT_TRUE(ddeClientConversation() == nullptr);
}

TEST(ProgramGroup, RemovesTheGroupThatTheShellCreated) {
  std::string folder = groupFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(programManagerExecute("[CreateGroup(\"Ulvane\")]"));
  ASSERT_TRUE(isDirectory(folder)) << folder;
  ASSERT_TRUE(writeFile(folder + "\\Ulvane Console.lnk", "not empty"));
  ASSERT_TRUE(programManagerExecute("[CreateGroup(\"Ulvane Tools\")]"));

  EXPECT_TRUE(removeProgramGroup());
  EXPECT_FALSE(pathExists(folder));
  EXPECT_TRUE(isDirectory(folder + " Tools")) << "only the group \"Ulvane\" goes";
  expectModuleStateCleared();

  // Again, with the group gone: the shell rejects the command, and the group
  // is gone all the same.
  EXPECT_TRUE(removeProgramGroup());
  expectModuleStateCleared();
}

TEST(ProgramGroup, AWindowThatReadsNoMessagesEndsTheWaitWithinSeconds) {
  std::string folder = groupFolder();
  ASSERT_TRUE(programManagerExecute("[CreateGroup(\"Ulvane\")]"));
  ASSERT_TRUE(isDirectory(folder));
  // Made after the group: the test's own conversation would wait for it too.
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION hung = {};
  std::string line = "\"" + builtFile("hung_window.exe") + "\"";
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &hung));
  ASSERT_TRUE(waitUntil(Deadline(20000), [] { return FindWindowA(nullptr, "Ulvane hung window") != nullptr; }));

  DWORD started = GetTickCount();
  EXPECT_FALSE(removeProgramGroup());
  std::printf("removeProgramGroup with a hung window returned after %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - started));
  EXPECT_TRUE(isDirectory(folder)) << "the shell was never reached";
  // The conversation still waits and owns the client: a new call starts none.
  started = GetTickCount();
  EXPECT_FALSE(removeProgramGroup());
  std::printf("a second call returned after %lu ms\n", static_cast<unsigned long>(GetTickCount() - started));

  // Once the window is gone, the late conversation goes on by itself and
  // deletes the group; a call after it has ended starts afresh.
  TerminateProcess(hung.hProcess, 1);
  WaitForSingleObject(hung.hProcess, 10000);
  CloseHandle(hung.hThread);
  CloseHandle(hung.hProcess);
  EXPECT_TRUE(waitUntil(Deadline(20000), [] { return removeProgramGroup(); }));
  EXPECT_FALSE(pathExists(folder));
  expectModuleStateCleared();
}

TEST(ProgramGroup, WithoutAServerReturnsAndTouchesNothing) {
  ASSERT_TRUE(stopDdeKeeper(10000));
  std::string folder = groupFolder();
  ASSERT_TRUE(makeDirectories(folder));

  DWORD started = GetTickCount();
  // No conversation: the caller clears the folders itself.
  EXPECT_FALSE(removeProgramGroup());
  std::printf("removeProgramGroup without a server returned after %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - started));
  EXPECT_TRUE(isDirectory(folder));
  expectModuleStateCleared();
  // Nothing was left behind that would stop the next call from starting afresh.
  ASSERT_TRUE(startDdeClient());
  EXPECT_NE(0u, ddeClientInstance());
  stopDdeClient();
  expectModuleStateCleared();
}

// A Program Manager of the test's own: it records what an execute transaction
// brings and answers as told, after an optional delay. (An execute carries no
// clipboard format to the server, so CF_TEXT cannot be seen from here.)
struct Recording {
  HDDEDATA reply = reinterpret_cast<HDDEDATA>(DDE_FACK);
  DWORD delayMs = 0;
  int connects = 0;
  int executes = 0;
  int disconnects = 0;
  std::string bytes;
};
Recording recording;
DWORD serverInstance = 0;

HDDEDATA CALLBACK recordingServer(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      ++recording.connects;
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_EXECUTE: {
      ++recording.executes;
      DWORD size = DdeGetData(data, nullptr, 0, 0);
      recording.bytes.assign(size, '\0');
      if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(&recording.bytes[0]), size, 0);
      if (recording.delayMs) Sleep(recording.delayMs);
      return recording.reply;
    }
    case XTYP_DISCONNECT:
      ++recording.disconnects;
      return nullptr;
    default:
      return nullptr;
  }
}

class RecordingServer {
 public:
  RecordingServer() {
    thread_ = std::thread([this] {
      threadId_ = GetCurrentThreadId();
      serverInstance = 0;
      bool up = DdeInitializeA(&serverInstance, recordingServer,
                               APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES | CBF_FAIL_REQUESTS |
                                   CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                               0) == DMLERR_NO_ERROR;
      HSZ name = up ? DdeCreateStringHandleA(serverInstance, "PROGMAN", CP_WINANSI) : nullptr;
      up = up && DdeNameService(serverInstance, name, nullptr, DNS_REGISTER) != nullptr;
      ready_ = up ? 1 : -1;
      MSG msg;
      while (up && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      if (name) {
        DdeNameService(serverInstance, name, nullptr, DNS_UNREGISTER);
        DdeFreeStringHandle(serverInstance, name);
      }
      if (serverInstance) DdeUninitialize(serverInstance);
    });
    waitUntil(Deadline(10000), [this] { return ready_ != 0; });
  }
  ~RecordingServer() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool up() const { return ready_ == 1; }

 private:
  std::thread thread_;
  volatile DWORD threadId_ = 0;
  volatile int ready_ = 0;
};

struct AnswerCase {
  const char* name;
  HDDEDATA reply;
  DWORD delayMs;
};

TEST(ProgramGroup, AGroupFolderThatStaysIsNotGone) {
  // A shell that accepts the command but leaves the folder: the group stays.
  ASSERT_TRUE(stopDdeKeeper(10000));
  std::string folder = groupFolder();
  ASSERT_TRUE(makeDirectories(folder));
  recording = Recording();
  {
    RecordingServer server;
    ASSERT_TRUE(server.up());
    EXPECT_FALSE(removeProgramGroup());
  }
  EXPECT_EQ(1, recording.executes);
  EXPECT_TRUE(isDirectory(folder));
  expectModuleStateCleared();
}

TEST(ProgramGroup, SendsTwentySixBytesOfTextOnceAndAlwaysEndsTheConversation) {
  ASSERT_TRUE(stopDdeKeeper(10000));
  const AnswerCase cases[] = {
      {"accepted", reinterpret_cast<HDDEDATA>(DDE_FACK), 0},
      {"rejected", reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED), 0},
      {"no answer within 5000 ms", reinterpret_cast<HDDEDATA>(DDE_FACK), 7000},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    recording = Recording();
    recording.reply = c.reply;
    recording.delayMs = c.delayMs;
    {
      RecordingServer server;
      ASSERT_TRUE(server.up());
      DWORD started = GetTickCount();
      EXPECT_TRUE(removeProgramGroup());
      std::printf("%s: removeProgramGroup returned after %lu ms\n", c.name,
                  static_cast<unsigned long>(GetTickCount() - started));
      expectModuleStateCleared();
      // The server sees the end of the conversation once it is free to.
      waitUntil(Deadline(10000), [&] { return recording.disconnects != 0; });
    }
    EXPECT_EQ(1, recording.connects);
    EXPECT_EQ(1, recording.executes);
    EXPECT_EQ(std::string("[DeleteGroup(\"Ulvane\")]\r\n\0", 26), recording.bytes);
    EXPECT_EQ(1, recording.disconnects);
  }
}

TEST(ProgramGroup, ACommandThatDoesNotFitIsNotSent) {
  ASSERT_TRUE(stopDdeKeeper(10000));
  recording = Recording();
  RecordingServer server;
  ASSERT_TRUE(server.up());
  ASSERT_TRUE(startDdeClient());
  ASSERT_TRUE(connectDdeServer("PROGMAN", "PROGMAN"));
  std::string longest(1021, 'x');
  EXPECT_TRUE(sendDdeExecute(longest.c_str()));
  EXPECT_FALSE(sendDdeExecute((longest + "x").c_str()));
  stopDdeClient();
  expectModuleStateCleared();
  EXPECT_EQ(1, recording.executes);
  EXPECT_EQ(1024u, recording.bytes.size());
}

}  // namespace
