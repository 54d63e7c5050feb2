/*
 * Checks how chooseHostRun turns an argument count and vector into a HostRun, first with a table
 * of single arguments, then with calls that vary how many are passed.
 */
#include "host_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(HostArguments, FirstArgumentWholeInEitherFormAndAnyCase) {
  // The refused rows are near misses: "-interactiv" lacks a letter and "-interactive " ends in a
  // space, so matching by prefix or trimming would fail here.
  struct Case {
    const char* argument;
    HostRun run;
  } cases[] = {
      {"-install", HostRun::Install},
      {"/INSTALL", HostRun::Install},
      {"-UnInstall", HostRun::Uninstall},
      {"/uninstall", HostRun::Uninstall},
      {"-update", HostRun::Update},
      {"/UPDATE", HostRun::Update},
      {"-updat", HostRun::InvalidArgument},
      {"-interactive", HostRun::Interactive},
      {"/InterActive", HostRun::Interactive},
      {"-interactiveShutdown", HostRun::ShutdownTest},
      {"/INTERACTIVESHUTDOWN", HostRun::ShutdownTest},
      {"interactive", HostRun::InvalidArgument},
      {"--interactive", HostRun::InvalidArgument},
      {"-interactiv", HostRun::InvalidArgument},
      {"-interactive ", HostRun::InvalidArgument},
      {"-", HostRun::InvalidArgument},
      {"", HostRun::InvalidArgument},
      {"\\install", HostRun::InvalidArgument},
  };
  for (const Case& c : cases) {
    const char* argv[] = {"UlvaneWinservice.exe", c.argument, nullptr};
    EXPECT_EQ(c.run, chooseHostRun(2, argv)) << c.argument;
  }
}

TEST(HostArguments, NoArgumentIsTheServiceRunAndFurtherArgumentsDoNotCount) {
  const char* none[] = {"UlvaneWinservice.exe", nullptr};
  EXPECT_EQ(HostRun::Service, chooseHostRun(1, none));
  // A count of 0 must give the service run too, even without a program name counted.
  EXPECT_EQ(HostRun::Service, chooseHostRun(0, none));
  const char* more[] = {"UlvaneWinservice.exe", "-interactive", "-install", nullptr};
  EXPECT_EQ(HostRun::Interactive, chooseHostRun(3, more));
  // An unknown first argument is refused although a valid "-install" follows; the search does not
  // move on to it.
  const char* late[] = {"UlvaneWinservice.exe", "x", "-install", nullptr};
  EXPECT_EQ(HostRun::InvalidArgument, chooseHostRun(3, late));
}

}  // namespace
