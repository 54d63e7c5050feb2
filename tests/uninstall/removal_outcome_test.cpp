// What the "Finished" box says and the silent run's exit code, for each thing
// that can stay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "removal_outcome.h"

namespace {

const char kInstall[] = "C:\\Program Files\\Ulvane\\";

std::string textOf(const RemovalOutcome& outcome, size_t size = 1024) {
  std::string text(size + 1, '#');
  finishedBoxText(outcome, kInstall, &text[0], size);
  EXPECT_EQ('#', text[size]) << "written past the buffer";
  return text.c_str();
}

RemovalOutcome outcome(uint32_t files, bool key, bool service) {
  RemovalOutcome o;
  o.filesLeft = files;
  o.keyLeft = key;
  o.serviceLeft = service;
  return o;
}

}  // namespace

TEST(FinishedBox, EverythingGoneGivesTodaysTextAndExitCodeZero) {
  EXPECT_EQ("Ulvane has been removed from the system.", textOf(RemovalOutcome()));
  EXPECT_EQ(0, silentExitCode(RemovalOutcome()));
}

TEST(FinishedBox, NamesWhatStayed) {
  const std::string head = "Ulvane has been removed from the system, except for:\n";
  const std::string tail = "They could not be removed (in use, or access denied); remove them by hand.";
  const std::string key =
      "the registry key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ulvane\n";
  const std::string service = "the service UlvaneServerManager\n";
  struct Case {
    RemovalOutcome outcome;
    std::string text;
  } cases[] = {
      {outcome(1, false, false),
       head + "1 file that remains in the installation directory C:\\Program Files\\Ulvane\\\n" + tail},
      {outcome(12, false, false),
       head + "12 files that remain in the installation directory C:\\Program Files\\Ulvane\\\n" + tail},
      {outcome(0, true, false), head + key + tail},
      {outcome(0, false, true), head + service + tail},
      {outcome(4294967295u, true, true),
       head + "4294967295 files that remain in the installation directory C:\\Program Files\\Ulvane\\\n" + key +
           service + tail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, textOf(c.outcome));
    EXPECT_EQ(2, silentExitCode(c.outcome));
  }
}

TEST(FinishedBox, ALongPathFitsAndASmallBufferIsCutNotOverrun) {
  std::string path = "C:\\" + std::string(255, 'p') + "\\";
  ASSERT_EQ(259u, path.size());
  char text[1024];
  finishedBoxText(outcome(100000, true, true), path.c_str(), text, sizeof text);
  EXPECT_NE(nullptr, strstr(text, path.c_str()));
  EXPECT_NE(nullptr, strstr(text, "remove them by hand."));
  for (size_t size : {1u, 2u, 10u, 60u}) EXPECT_EQ(size - 1, textOf(outcome(3, true, false), size).size());
  char untouched = 'u';
  finishedBoxText(RemovalOutcome(), kInstall, &untouched, 0);
  EXPECT_EQ('u', untouched);
}
