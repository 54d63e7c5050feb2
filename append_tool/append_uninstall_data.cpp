// append_uninstall_data <executable> <description-file>
//
// Appends uninstall data, described in text (see uninstall_data_writer.h), to
// an executable: the records, then the trailer whose dataOffset is the
// executable's size before appending. A signed executable gets them inside
// its signature instead (signed_append.h), so that it still verifies. The new
// file is written whole beside the executable and then replaces it in one
// step, so a killed run or a full disk leaves the executable as it was, never
// half written. On any error the exit code is 1.
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "signed_append.h"
#include "uninstall_data_writer.h"

namespace {

const char kTool[] = "append_uninstall_data";

bool readWholeFile(const char* path, std::string& bytes) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  bytes.clear();
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// The new file, created exclusively beside the executable under a name of
// this run's (`temporary`), written whole and flushed to the disk; removed
// again when that fails.
#ifdef _WIN32
bool writeBeside(const char* temporary, const char* executable, const std::string& bytes) {
  (void)executable;
  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();) {
    DWORD chunk = bytes.size() - at > 0x100000 ? 0x100000 : static_cast<DWORD>(bytes.size() - at);
    DWORD written = 0;
    ok = WriteFile(file, bytes.data() + at, chunk, &written, nullptr) && written == chunk;
    at += written;
  }
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  if (!ok) DeleteFileA(temporary);
  return ok;
}

bool replaceWith(const char* temporary, const char* executable) {
  return MoveFileExA(temporary, executable, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

unsigned long runId() { return GetCurrentProcessId(); }
#else
bool writeBeside(const char* temporary, const char* executable, const std::string& bytes) {
  struct stat original;
  mode_t mode = stat(executable, &original) == 0 ? (original.st_mode & 07777) : 0644;
  int file = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file < 0) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();) {
    ssize_t written = write(file, bytes.data() + at, bytes.size() - at);
    ok = written > 0;
    if (ok) at += static_cast<size_t>(written);
  }
  ok = fchmod(file, mode) == 0 && fsync(file) == 0 && ok;
  ok = close(file) == 0 && ok;
  if (!ok) unlink(temporary);
  return ok;
}

bool replaceWith(const char* temporary, const char* executable) { return rename(temporary, executable) == 0; }

unsigned long runId() { return static_cast<unsigned long>(getpid()); }
#endif

// Writes `bytes` beside the executable and puts them in its place in one
// step. A name that exists already (another run's, or planted) is never
// reused: the next one is tried.
bool replaceExecutable(const char* executable, const std::string& bytes) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".append-%lu-%u.tmp", runId(), attempt);
    std::string temporary = std::string(executable) + suffix;
    if (!writeBeside(temporary.c_str(), executable, bytes)) {
      FILE* existing = fopen(temporary.c_str(), "rb");
      if (!existing) return false;  // not a name taken: the write itself failed
      fclose(existing);
      continue;
    }
    if (replaceWith(temporary.c_str(), executable)) return true;
    remove(temporary.c_str());
    return false;
  }
  return false;
}

const char* refusal(SignedAppend outcome) {
  switch (outcome) {
    case SignedAppend::tableMisplaced:
      return "its certificate table does not end the file (data was appended after the signature?)";
    case SignedAppend::notOneSignature:
      return "its certificate table holds more than one Authenticode signature and its alignment";
    case SignedAppend::unreadableSignature:
      return "its signature is not a PKCS#7 SignedData in DER that this tool can read";
    case SignedAppend::badDescription:
      return "the description holds a text the uninstaller would not read back";
    case SignedAppend::tooLarge:
      return "the signed file would reach 4 GB";
    default:
      return "its signature cannot take the data";
  }
}

// Gives 0 once `bytes` have replaced the executable, or 1 with the reason told.
int replaceOrTell(const char* executable, const std::string& bytes) {
  if (replaceExecutable(executable, bytes)) return 0;
  fprintf(stderr,
          "%s: cannot write the new \"%s\" beside it and put it in its place (a full disk, no right to write the "
          "directory, or the file in use); it was left as it was\n",
          kTool, executable);
  return 1;
}

void tellCounts(const UninstallDescription& description) {
  printf("(%lu files, %lu group items, %lu directories)", static_cast<unsigned long>(description.files.size()),
         static_cast<unsigned long>(description.groupItems.size()),
         static_cast<unsigned long>(description.directories.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <executable> <description-file>\n", kTool);
    return 1;
  }
  const char* executable = argv[1];
  const char* descriptionFile = argv[2];

  std::string text;
  if (!readWholeFile(descriptionFile, text)) {
    fprintf(stderr, "%s: cannot read the description file \"%s\"\n", kTool, descriptionFile);
    return 1;
  }
  UninstallDescription description;
  DescriptionFault fault;
  if (!parseUninstallDescription(text, description, &fault)) {
    if (fault.field)
      fprintf(stderr, "%s: %s, line %lu, field %lu: %s\n", kTool, descriptionFile,
              static_cast<unsigned long>(fault.line), static_cast<unsigned long>(fault.field), fault.reason);
    else
      fprintf(stderr, "%s: %s, line %lu: %s\n", kTool, descriptionFile, static_cast<unsigned long>(fault.line),
              fault.reason);
    return 1;
  }
  std::string original;
  if (!readWholeFile(executable, original)) {
    fprintf(stderr, "%s: cannot open the executable \"%s\" for reading\n", kTool, executable);
    return 1;
  }
  std::string signedFile;
  SignedPlacement placement;
  SignedAppend outcome = placeInsideSignature(original, description, signedFile, &placement);
  if (outcome == SignedAppend::notSigned) {
    std::string block;
    if (original.size() > 0xFFFFFFFFul ||
        !encodeUninstallData(description, static_cast<uint32_t>(original.size()), block)) {
      fprintf(stderr, "%s: cannot append the uninstall data to \"%s\" (a file of 4 GB or more)\n", kTool,
              executable);
      return 1;
    }
    const unsigned long size = static_cast<unsigned long>(original.size());
    original += block;
    if (replaceOrTell(executable, original) != 0) return 1;
    printf("%s: appended %lu bytes ", kTool, static_cast<unsigned long>(block.size()));
    tellCounts(description);
    printf(" to \"%s\" at offset %lu\n", executable, size);
    return 0;
  }
  if (outcome != SignedAppend::placed) {
    fprintf(stderr, "%s: \"%s\" is signed, but %s; it was left as it was\n", kTool, executable, refusal(outcome));
    return 1;
  }
  if (replaceOrTell(executable, signedFile) != 0) return 1;
  printf("%s: placed %lu bytes ", kTool, static_cast<unsigned long>(placement.blockSize));
  tellCounts(description);
  printf(" inside the signature of \"%s\" at offset %lu, after %lu bytes of padding; the certificate table now "
         "holds %lu bytes\n",
         executable, static_cast<unsigned long>(placement.dataOffset), static_cast<unsigned long>(placement.padding),
         static_cast<unsigned long>(placement.tableSize));
  return 0;
}
