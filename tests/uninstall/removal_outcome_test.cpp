// What the "Finished" box says and the silent run's exit code, for each thing
// that can stay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "removal_outcome.h"

namespace {

const char kInstall[] = "C:\\Program Files\\Ulvane\\";

// The buffer is one character longer than the size passed on, and that extra '#' must survive.
// Returning through c_str() cuts the text at its terminator; if none were written, the filling
// would stay in the result and the comparison would fail.
std::string textOf(const RemovalOutcome& outcome, size_t size = finishedBoxTextSize) {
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

// A default RemovalOutcome has to mean that nothing stayed: the other tests start from one and set
// only the fields they are about.
TEST(FinishedBox, EverythingGoneGivesTodaysTextAndExitCodeZero) {
  EXPECT_EQ("Ulvane has been removed from the system.", textOf(RemovalOutcome()));
  EXPECT_EQ(0, silentExitCode(RemovalOutcome()));
}

TEST(FinishedBox, NamesWhatStayed) {
  const std::string head = "Ulvane has been removed from the system, except for:\n";
  const std::string tail = "They could not be removed (in use, access denied, or left alone); remove them by hand.";
  const std::string key =
      "the registry key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ulvane\n";
  const std::string service = "the service UlvaneServerManager\n";
  // The rows fix singular and plural (1 file that remains, 12 files that remain) and the order
  // files, key, service. 4294967295 is the largest uint32_t; printed as a signed number it would
  // come out as -1.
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
  RemovalOutcome alone, directories, key64, group, self;
  alone.namesLeftAlone = 3;
  directories.directoriesLeft = 1;
  key64.keyLeft64 = true;
  group.groupLeft = true;
  self.selfRemovalLeft = true;
  // The 64-bit key's line is built from the plain key's: substr drops the newline so that the view
  // can be named before the line ends.
  const Case more[] = {
      {alone, head + "3 listed names left alone in the installation directory (a link on the way or in its place, "
                     "attributes that cannot be read, or a path too long)\n" + tail},
      {directories, head + "1 listed directory that could not be removed\n" + tail},
      {key64, head + key.substr(0, key.size() - 1) + " in the 64-bit registry view\n" + tail},
      {group, head + "items of the program group \"Ulvane\"\n" + tail},
      {self, head + "the uninstaller itself and its directory\n" + tail},
  };
  // The cast gives both arrays the type const Case*, without which the list's element type could
  // not be deduced. The array lengths are lost here, so the 5 below has to match the rows of both.
  for (const Case* list : {static_cast<const Case*>(cases), more})
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(list[i].text, textOf(list[i].outcome));
      EXPECT_EQ(exitSomethingStayed, silentExitCode(list[i].outcome));
    }
}

TEST(FinishedBox, SaysWhichFilesAnotherProgramHoldsOpen) {
  const std::string head = "Ulvane has been removed from the system, except for:\n";
  const std::string tail = "They could not be removed (in use, access denied, or left alone); remove them by hand.";
  // filesHeld is a share of filesLeft, not an addition to it: 2 held of 2 left needs no number in
  // the hint, 1 held of 3 left gives "1 of them".
  RemovalOutcome all = outcome(2, false, false), some = outcome(3, false, false);
  all.filesHeld = 2;
  some.filesHeld = 1;
  EXPECT_EQ(head + "2 files that remain in the installation directory C:\\Program Files\\Ulvane\\ (held open by "
                   "another program: close it and run the uninstaller again)\n" + tail,
            textOf(all));
  EXPECT_EQ(head + "3 files that remain in the installation directory C:\\Program Files\\Ulvane\\ (1 of them held "
                   "open by another program: close it and run the uninstaller again)\n" + tail,
            textOf(some));
  EXPECT_EQ(exitSomethingStayed, silentExitCode(all));
  // Scheduled names beside them do not make it a restart's code.
  some.scheduled = 1;
  EXPECT_EQ(exitSomethingStayed, silentExitCode(some));
}

TEST(FinishedBox, NamesWhatGoesAtRestartAndExits3010WhenThatIsAll) {
  RemovalOutcome pending;
  noteScheduledName(pending, "C:\\Program Files\\Ulvane\\lib\\held.jar");
  noteScheduledName(pending, "C:\\Program Files\\Ulvane\\lib");
  const std::string names = "These go when Windows restarts:\nC:\\Program Files\\Ulvane\\lib\\held.jar\n"
                            "C:\\Program Files\\Ulvane\\lib\nRestart Windows to finish the removal.";
  EXPECT_EQ(2u, pending.scheduled);
  EXPECT_EQ("Ulvane has been removed from the system, but for files in use.\n" + names, textOf(pending));
  EXPECT_EQ(exitRestartPending, silentExitCode(pending));
  // Pins the number itself, Windows' ERROR_SUCCESS_REBOOT_REQUIRED; the check before it would pass
  // with whatever value the constant had.
  EXPECT_EQ(3010, exitRestartPending);

  // Something that stays for good as well: exit code 2, both told.
  RemovalOutcome both = pending;
  // The opening changes from "but for files in use" to "except for", while the restart paragraph
  // stays the same and follows after a blank line.
  both.filesLeft = 1;
  EXPECT_EQ(exitSomethingStayed, silentExitCode(both));
  EXPECT_EQ("Ulvane has been removed from the system, except for:\n"
            "1 file that remains in the installation directory C:\\Program Files\\Ulvane\\\n"
            "They could not be removed (in use, access denied, or left alone); remove them by hand.\n\n" + names,
            textOf(both));

  // Names that no longer fit are counted.
  RemovalOutcome many;
  // A name has 3 + 100 = 103 characters. Four of them are kept, so the text counts the other 10 -
  // 4 = 6, while scheduled still counts all ten.
  const std::string name = "C:\\" + std::string(100, 'x');
  for (int i = 0; i < 10; ++i) noteScheduledName(many, name.c_str());
  EXPECT_EQ(10u, many.scheduled);
  EXPECT_EQ(4u, many.restartNamesShown);
  EXPECT_NE(std::string::npos, textOf(many).find("\nand 6 more\nRestart Windows"));
}

TEST(FinishedBox, ALongPathFitsAndASmallBufferIsCutNotOverrun) {
  std::string path = "C:\\" + std::string(255, 'p') + "\\";
  ASSERT_EQ(259u, path.size());
  RemovalOutcome everything = outcome(100000, true, true);
  everything.namesLeftAlone = everything.directoriesLeft = 100000;
  everything.keyLeft64 = everything.groupLeft = everything.selfRemovalLeft = true;
  for (int i = 0; i < 20; ++i) noteScheduledName(everything, (path + "lib").c_str());
  char text[finishedBoxTextSize];
  finishedBoxText(everything, path.c_str(), text, sizeof text);
  // The three searches look for the path near the start, the end of the leftover part and the
  // closing sentence. Finding the last shows that finishedBoxTextSize holds even this text uncut;
  // longer wording may need a larger size.
  EXPECT_NE(nullptr, strstr(text, path.c_str()));
  EXPECT_NE(nullptr, strstr(text, "remove them by hand."));
  EXPECT_NE(nullptr, strstr(text, "Restart Windows to finish the removal."));
  // A cut text fills the buffer up to its terminator: size 10 gives 9 characters, size 1 an empty
  // string.
  for (size_t size : {1u, 2u, 10u, 60u}) EXPECT_EQ(size - 1, textOf(outcome(3, true, false), size).size());
  // With size 0 there is no room even for a terminator, so the one character must stay as it is.
  char untouched = 'u';
  finishedBoxText(RemovalOutcome(), kInstall, &untouched, 0);
  EXPECT_EQ('u', untouched);
}
