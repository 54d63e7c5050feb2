// A signed release's uninstaller, as an installer leaves it: the built
// UlvaneUninstall.exe signed by osslsigncode with a throwaway certificate that
// openssl makes, then given the shipped installation's data by the append
// tool (the Windows build, under Wine). Its signature still verifies, with
// osslsigncode and with WinVerifyTrust, which still sees a changed byte; its
// certificate table holds the DER alone; and the real uninstaller removes
// everything from it. WinVerifyTrust under Wine checks the Authenticode
// digest, not the chain, so the self-signed certificate gives 0 there; the
// stricter padding check of Windows is not in Wine, so the table's bytes are
// checked here directly.
#include <gtest/gtest.h>
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "little_endian.h"
#include "test_support.h"
#include "uninstall_data.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

const char successText[] = "Ulvane has been removed from the system.";

// Runs `script` with the system's shell, outside Wine, in `work`, and gives
// its exit code and output.
struct ShellResult {
  bool finished = false;
  int exitCode = -1;
  std::string output;
};

ShellResult runShell(const std::string& work, const std::string& script) {
  ShellResult result;
  const std::string unixWork = unixPathOf(work);
  if (unixWork.empty()) return result;
  result.exitCode = runUnixScript(unixWork + "/script",
                                  "PATH=/usr/bin:/bin; export PATH\ncd '" + unixWork + "' || exit 1\n(\n" + script +
                                      "\n) >script.out 2>&1",
                                  60000);
  result.finished = result.exitCode != -1;
  readFile(work + "\\script.out", &result.output);
  return result;
}

// WinVerifyTrust's Authenticode policy on a file, with no UI and no
// revocation check.
LONG verifyTrust(const std::string& path) {
  wchar_t wide[MAX_PATH];
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return -1;
  WINTRUST_FILE_INFO file = {};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = wide;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return status;
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The certificate table's data directory entry of a PE32 file.
void certificateTable(const std::string& file, uint32_t* offset, uint32_t* size) {
  const uint32_t optional = readLittleEndian32(bytesOf(file) + 0x3C) + 24;
  ASSERT_EQ(0x10Bu, readLittleEndian16(bytesOf(file) + optional));
  *offset = readLittleEndian32(bytesOf(file) + optional + 96 + 4 * 8);
  *size = readLittleEndian32(bytesOf(file) + optional + 96 + 4 * 8 + 4);
}

// The length of the DER element at `at`, header included.
size_t derLength(const std::string& b, size_t at) {
  size_t length = static_cast<unsigned char>(b[at + 1]), header = 2;
  if (length & 0x80) {
    const size_t count = length & 0x7F;
    length = 0;
    for (size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(b[at + 2 + i]);
    header += count;
  }
  return header + length;
}

class SignedUninstaller : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parseUninstallDescription(flowFixture("shipped_install.txt"), shipped_, nullptr));
    work_ = freshDirectory("Ulvane signing");
    temporary_ = freshDirectory("Ulvane temp");
    ASSERT_FALSE(work_.empty());
    ASSERT_FALSE(temporary_.empty());
    ASSERT_TRUE(copyFileTo(builtFile("UlvaneUninstall.exe"), work_ + "\\built.exe"));
    ShellResult signing = runShell(
        work_,
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=Ulvane test signer' "
        "-addext extendedKeyUsage=codeSigning -keyout signer.key -out signer.pem &&\n"
        "osslsigncode sign -certs signer.pem -key signer.key -h sha256 -n Ulvane -in built.exe -out signed.exe");
    ASSERT_TRUE(signing.finished) << "the shell gave no result";
    ASSERT_EQ(0, signing.exitCode) << signing.output;
    signed_ = work_ + "\\signed.exe";
  }

  // The signed uninstaller in a fresh installation directory of the shipped
  // installation, its data appended by the tool, with the group and the key.
  void installSigned(std::string* directory, std::string* executable) {
    *directory = freshDirectory("Ulvane install");
    ASSERT_FALSE(directory->empty());
    ASSERT_TRUE(createListedTree(*directory, shipped_));
    *executable = *directory + "\\UlvaneUninstall.exe";
    ASSERT_TRUE(copyFileTo(signed_, *executable));
    ASSERT_TRUE(writeFile(work_ + "\\install.txt", flowFixture("shipped_install.txt")));
    ProcessResult appended = runProcess("\"" + builtFile("append_uninstall_data.exe") + "\" \"" + *executable +
                                        "\" \"" + work_ + "\\install.txt\"");
    ASSERT_TRUE(appended.started && !appended.timedOut);
    ASSERT_EQ(0u, appended.exitCode) << appended.out << appended.err;
    EXPECT_NE(std::string::npos, appended.out.find("inside the signature")) << appended.out;
    ASSERT_TRUE(createProgramGroup("Ulvane"));
    ASSERT_TRUE(createUninstallKey(*executable));
  }

  // osslsigncode's verdict on `path` against the throwaway certificate.
  ShellResult osslVerify(const std::string& path) {
    return runShell(work_, "osslsigncode verify -CAfile signer.pem -in '" + unixPathOf(path) + "'");
  }

  UninstallDescription shipped_;
  std::string work_, temporary_, signed_;
};

TEST_F(SignedUninstaller, StillVerifiesAfterTheToolPlacedItsData) {
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installSigned(&directory, &executable));
  std::string installed, signedBytes;
  ASSERT_TRUE(readFile(executable, &installed));
  ASSERT_TRUE(readFile(signed_, &signedBytes));

  ShellResult before = osslVerify(signed_);
  ASSERT_EQ(0, before.exitCode) << before.output;
  ShellResult after = osslVerify(executable);
  ASSERT_TRUE(after.finished);
  EXPECT_EQ(0, after.exitCode) << after.output;
  EXPECT_NE(std::string::npos, after.output.find("Signature verification: ok")) << after.output;
  for (const char* word : {"Warning", "WARNING", "warning", "MISMATCH", "mismatch"})
    EXPECT_EQ(std::string::npos, after.output.find(word)) << word << " in:\n" << after.output;

  EXPECT_EQ(0, verifyTrust(signed_));
  EXPECT_EQ(0, verifyTrust(executable));

  // The table ends the file and holds the WIN_CERTIFICATE alone: its length,
  // the table's size and 8 + the DER's length are one number, a multiple of 8.
  uint32_t offset = 0, size = 0;
  ASSERT_NO_FATAL_FAILURE(certificateTable(installed, &offset, &size));
  EXPECT_EQ(installed.size(), static_cast<size_t>(offset) + size);
  EXPECT_EQ(size, readLittleEndian32(bytesOf(installed) + offset));
  EXPECT_EQ(size, 8 + derLength(installed, offset + 8));
  EXPECT_EQ(0u, size % 8);
  uint32_t signedOffset = 0, signedSize = 0;
  ASSERT_NO_FATAL_FAILURE(certificateTable(signedBytes, &signedOffset, &signedSize));
  EXPECT_EQ(signedOffset, offset);
  EXPECT_EQ(signedBytes.substr(0x200, offset - 0x200), installed.substr(0x200, offset - 0x200)) << "the image changed";

  // The reader finds the shipped data in it, and none in the signed copy as
  // released.
  UninstallData data;
  ASSERT_TRUE(readUninstallData(executable.c_str(), data));
  EXPECT_EQ(87u, data.fileNames.count);
  EXPECT_EQ(8u, data.groupItemCaptions.count);
  EXPECT_EQ(6u, data.directoryNames.count);
  EXPECT_FALSE(readUninstallData(signed_.c_str(), data));

  // One byte of the image changed: the digest no longer matches.
  std::string changed = installed;
  changed[0x600] = static_cast<char>(changed[0x600] ^ 0x01);
  const std::string changedFile = work_ + "\\changed.exe";
  ASSERT_TRUE(writeFile(changedFile, changed));
  EXPECT_EQ(static_cast<LONG>(TRUST_E_BAD_DIGEST), verifyTrust(changedFile));
  EXPECT_NE(0, osslVerify(changedFile).exitCode);

  // What appending after the signature did: no signature any more.
  std::string block;
  ASSERT_TRUE(encodeUninstallData(shipped_, static_cast<uint32_t>(signedBytes.size()), block));
  const std::string appendedAfter = work_ + "\\appended after.exe";
  ASSERT_TRUE(writeFile(appendedAfter, signedBytes + block));
  EXPECT_EQ(static_cast<LONG>(TRUST_E_NOSIGNATURE), verifyTrust(appendedAfter));
  // And the unsigned build has none.
  EXPECT_EQ(static_cast<LONG>(TRUST_E_NOSIGNATURE), verifyTrust(work_ + "\\built.exe"));
}

// A second signature nested in the first, as dual signing leaves it: an
// unauthenticated attribute of the same signer, which stays before the block.
TEST_F(SignedUninstaller, ANestedSecondSignatureStillVerifiesToo) {
  ShellResult nesting = runShell(work_,
                                 "osslsigncode sign -nest -certs signer.pem -key signer.key -h sha1 -n Ulvane "
                                 "-in signed.exe -out nested.exe && mv nested.exe signed.exe");
  ASSERT_EQ(0, nesting.exitCode) << nesting.output;
  std::string directory, executable;
  ASSERT_NO_FATAL_FAILURE(installSigned(&directory, &executable));
  ShellResult verified = osslVerify(executable);
  EXPECT_EQ(0, verified.exitCode) << verified.output;
  size_t oks = 0;
  for (size_t at = 0; (at = verified.output.find("Signature verification: ok", at)) != std::string::npos; ++at) ++oks;
  EXPECT_EQ(2u, oks) << verified.output;
  EXPECT_EQ(std::string::npos, verified.output.find("Warning")) << verified.output;
  EXPECT_EQ(0, verifyTrust(executable));
  UninstallData data;
  ASSERT_TRUE(readUninstallData(executable.c_str(), data));
  EXPECT_EQ(87u, data.fileNames.count);
}

// The other order, as a build step that signs every file leaves it: the data
// appended by the tool, then the whole file signed. The signing tool puts the
// certificate table after the data, which the signature's digest then
// covers: a changed byte of the data breaks it. The reader finds the data
// before the table, and the real uninstaller removes everything.
TEST_F(SignedUninstaller, SignedAfterTheDataWasAppendedTheDataIsReadAndSigned) {
  std::string directory = freshDirectory("Ulvane install");
  ASSERT_FALSE(directory.empty());
  ASSERT_TRUE(createListedTree(directory, shipped_));
  std::string appended;
  ASSERT_TRUE(installUninstaller(work_, flowFixture("shipped_install.txt"), &appended));
  ShellResult signing = runShell(work_,
                                 "osslsigncode sign -certs signer.pem -key signer.key -h sha256 -n Ulvane "
                                 "-in UlvaneUninstall.exe -out appended-signed.exe");
  ASSERT_EQ(0, signing.exitCode) << signing.output;
  const std::string executable = directory + "\\UlvaneUninstall.exe";
  ASSERT_TRUE(copyFileTo(work_ + "\\appended-signed.exe", executable));
  ShellResult verified = osslVerify(executable);
  EXPECT_EQ(0, verified.exitCode) << verified.output;
  EXPECT_EQ(0, verifyTrust(executable));

  std::string bytes, unsignedBytes;
  ASSERT_TRUE(readFile(executable, &bytes));
  ASSERT_TRUE(readFile(appended, &unsignedBytes));
  uint32_t offset = 0, size = 0;
  ASSERT_NO_FATAL_FAILURE(certificateTable(bytes, &offset, &size));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(offset) + size);
  ASSERT_GE(offset, unsignedBytes.size());
  EXPECT_LT(offset - unsignedBytes.size(), 8u) << "the table follows the data after its alignment";
  UninstallData data;
  ASSERT_TRUE(readUninstallData(executable.c_str(), data));
  EXPECT_EQ(87u, data.fileNames.count);
  EXPECT_EQ(8u, data.groupItemCaptions.count);
  EXPECT_EQ(6u, data.directoryNames.count);

  // A byte of the data changed: the digest no longer matches.
  std::string changed = bytes;
  const size_t inData = unsignedBytes.size() - uninstallTrailerSize - 1;
  changed[inData] = static_cast<char>(changed[inData] ^ 0x01);
  const std::string changedFile = work_ + "\\changed data.exe";
  ASSERT_TRUE(writeFile(changedFile, changed));
  EXPECT_EQ(static_cast<LONG>(TRUST_E_BAD_DIGEST), verifyTrust(changedFile));

  ASSERT_TRUE(createProgramGroup("Ulvane"));
  ASSERT_TRUE(createUninstallKey(executable));
  UninstallerRun run;
  ASSERT_TRUE(run.start(executable, temporary_, "/S"));
  DWORD exitCode = 99;
  ASSERT_TRUE(run.waitForExit(60000, &exitCode));
  EXPECT_EQ(0u, exitCode);
  EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
  EXPECT_TRUE(waitForSelfRemoval(executable, windowsTemporaryDirectory(), selfRemovalTimeout));
  EXPECT_FALSE(pathExists(directory)) << "left: " << treeBelow(directory).size() << " entries";
}

TEST_F(SignedUninstaller, TheRealUninstallerRemovesEverythingInteractivelyAndSilently) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "interactive");
    std::string directory, executable;
    ASSERT_NO_FATAL_FAILURE(installSigned(&directory, &executable));
    ASSERT_EQ(0, verifyTrust(executable));
    UninstallerRun run;
    ASSERT_TRUE(run.start(executable, temporary_, silent ? "/S" : ""));
    if (!silent) {
      ASSERT_TRUE(answerMessageBox("Confirm Uninstallation", "&Yes", boxTimeout));
      std::string text;
      ASSERT_TRUE(answerMessageBox("Finished", "OK", boxTimeout, &text));
      EXPECT_EQ(successText, text);
    }
    DWORD exitCode = 99;
    ASSERT_TRUE(run.waitForExit(60000, &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_FALSE(pathExists(programGroupFolder("Ulvane")));
    EXPECT_FALSE(registryKeyExists(uninstallKeyPath));
    EXPECT_TRUE(waitForSelfRemoval(executable, windowsTemporaryDirectory(), selfRemovalTimeout));
    EXPECT_FALSE(pathExists(directory)) << "left: " << treeBelow(directory).size() << " entries";
  }
}

}  // namespace
