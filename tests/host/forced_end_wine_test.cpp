// A forced end of the Java process ends everything it started: the host puts
// it into a job, and both forced ends (the stop watcher after 180 cycles, an
// interrogation past checkpoint 120) end the whole job. The stand-in starts a
// grandchild that only sleeps and ignores the stop byte; ended alone, it would
// leave the grandchild running.
#include "host_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ulvane_test;
using namespace host_test;

namespace {

const char* const serviceName = hostServiceName;

class ForcedEnd : public ::testing::Test {
 protected:
  HANDLE java = nullptr;
  DWORD grandchild = 0;

  void TearDown() override {
    if (java) CloseHandle(java);
    if (grandchild && processAlive(grandchild)) killProcess(grandchild);
  }

  // Starts the registered service, whose stand-in starts a grandchild and
  // ignores the stop byte; both must be running.
  void startService(HostCopy& host) {
    ASSERT_TRUE(host.standIn.setBehaviour("stdin=ignore\nspawn-grandchild=1\n"));
    ASSERT_TRUE(ulvane_test::startService(serviceName));
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_RUNNING, 20000));
    java = host.standIn.openProcess(20000);
    ASSERT_TRUE(java);
    std::string grandchildPid;
    ASSERT_TRUE(host.standIn.waitFor("grandchild=", 1000, &grandchildPid));
    grandchild = strtoul(grandchildPid.c_str(), nullptr, 10);
    ASSERT_NE(0u, grandchild) << grandchildPid;
    ASSERT_TRUE(processAlive(grandchild));
  }

  // After the Java process has been ended by force with exit code 0, its
  // grandchild goes with it, long before the host itself exits.
  void expectBothEnded(DWORD javaTimeoutMs) {
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(java, javaTimeoutMs));
    DWORD javaExit = 99;
    GetExitCodeProcess(java, &javaExit);
    EXPECT_EQ(0u, javaExit);
    EXPECT_TRUE(waitForProcessExit(grandchild, 5000)) << "the grandchild outlived the forced end";
    ASSERT_TRUE(waitForServiceState(serviceName, SERVICE_STOPPED, 10000));
  }
};

// The probe (the real host with controls fed from a file) reaches the
// interrogation's forced end in seconds: every STOP raises the checkpoint by
// one (the run's one watcher, once a second).
TEST_F(ForcedEnd, AnInterrogationPastCheckpoint120EndsTheJavaProcessAndWhatItStarted) {
  HostCopy probe{"Ulvane forced end probe", "host_control_probe.exe", "host_control_probe.exe"};
  ASSERT_TRUE(probe.writeStandInSettings());
  ASSERT_TRUE(createService(serviceName, "\"" + probe.exe + "\"", SERVICE_DEMAND_START));
  ASSERT_NO_FATAL_FAILURE(startService(probe));

  const std::string control = probe.dir + "\\probe.control";
  auto feed = [&](DWORD code) {
    ASSERT_TRUE(writeFile(control, std::to_string(code)));
    ASSERT_TRUE(waitUntil(Deadline(10000), [&] { return !pathExists(control); }))
        << "control " << code << " was not taken";
  };
  for (int stop = 0; stop < 110; ++stop) ASSERT_NO_FATAL_FAILURE(feed(SERVICE_CONTROL_STOP));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(
      waitUntil(Deadline(60000), [&] { return !queryService(serviceName, &status) || status.dwCheckPoint >= 125; }))
      << "checkpoint " << status.dwCheckPoint;
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0)) << "nothing but the interrogation may end it";
  ASSERT_TRUE(processAlive(grandchild));
  ASSERT_NO_FATAL_FAILURE(feed(SERVICE_CONTROL_INTERROGATE));
  expectBothEnded(5000);
}

TEST_F(ForcedEnd, TheStopWatcherEndsTheJavaProcessAndWhatItStartedUnderTheServiceControlManager) {
  HostCopy host{"Ulvane forced end"};
  ASSERT_TRUE(host.writeStandInSettings());
  ProcessResult install = host.run("-install");
  ASSERT_EQ(0u, install.out.find("Successfully installed")) << install.out;
  ASSERT_NO_FATAL_FAILURE(startService(host));
  SERVICE_STATUS status = {};
  ASSERT_TRUE(controlService(serviceName, SERVICE_CONTROL_STOP, &status));
  DWORD stopAt = GetTickCount();
  Sleep(170000);
  ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(java, 0));
  ASSERT_TRUE(processAlive(grandchild)) << "alive until the forced end";
  expectBothEnded(30000);
  EXPECT_GE(GetTickCount() - stopAt, 178000u);
  EXPECT_EQ("x", host.standIn.stdinBytes());
}

}  // namespace
