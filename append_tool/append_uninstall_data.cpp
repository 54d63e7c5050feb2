// append_uninstall_data <executable> <description-file>
//
// Appends uninstall data, described in text (see uninstall_data_writer.h), to
// an executable: the records, then the trailer whose dataOffset is the
// executable's size before appending. A signed executable gets them inside
// its signature instead (signed_append.h), so that it still verifies. On any
// error the executable is left as it was and the exit code is 1.
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <io.h>
#else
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

// Cuts an open file back to `size`, undoing a failed append. If even that
// fails, nothing more can be done here.
bool truncateTo(FILE* file, long size) {
#ifdef _WIN32
  return _chsize(_fileno(file), size) == 0;
#else
  return ftruncate(fileno(file), size) == 0;
#endif
}

// Appends `block` at the end of the executable through one handle, which also
// gives the size before appending (the trailer's dataOffset). A failed or short
// write is cut off again, so the executable is never left half-extended.
bool appendBlock(FILE* file, const UninstallDescription& description, std::string& block, long& originalSize) {
  if (fseek(file, 0, SEEK_END) != 0 || (originalSize = ftell(file)) < 0) return false;
  if (static_cast<unsigned long>(originalSize) > 0xFFFFFFFFul) return false;
  if (!encodeUninstallData(description, static_cast<uint32_t>(originalSize), block)) return false;
  bool ok = fwrite(block.data(), 1, block.size(), file) == block.size();
  ok = fflush(file) == 0 && ok;
  if (!ok) {
    clearerr(file);
    (void)truncateTo(file, originalSize);
  }
  return ok;
}

// Replaces the whole content of the executable by `bytes`. They are shorter
// only when a larger block placed by an earlier run is replaced; the file is
// then cut to their size. A failed write puts the original bytes back and
// cuts the file to its old size.
bool rewriteFile(FILE* file, const std::string& bytes, const std::string& original) {
  bool ok = fseek(file, 0, SEEK_SET) == 0 && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = fflush(file) == 0 && ok;
  if (ok && bytes.size() < original.size()) ok = truncateTo(file, static_cast<long>(bytes.size()));
  if (!ok) {
    clearerr(file);
    if (fseek(file, 0, SEEK_SET) == 0) (void)fwrite(original.data(), 1, original.size(), file);
    (void)fflush(file);
    (void)truncateTo(file, static_cast<long>(original.size()));
  }
  return ok;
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

// A signed executable: the block goes inside its signature, the file is
// rewritten whole. Gives 0, or 1 with the reason told.
int placeSigned(const char* executable, const UninstallDescription& description, const std::string& original,
                SignedAppend outcome, const std::string& signedFile, const SignedPlacement& placement) {
  if (outcome != SignedAppend::placed) {
    fprintf(stderr, "%s: \"%s\" is signed, but %s; it was left as it was\n", kTool, executable, refusal(outcome));
    return 1;
  }
  FILE* file = fopen(executable, "r+b");
  if (!file) {
    fprintf(stderr, "%s: cannot open the executable \"%s\" for writing\n", kTool, executable);
    return 1;
  }
  bool written = rewriteFile(file, signedFile, original);
  if (fclose(file) != 0) written = false;
  if (!written) {
    fprintf(stderr, "%s: cannot write the signed executable \"%s\" (a write error)\n", kTool, executable);
    return 1;
  }
  printf("%s: placed %lu bytes (%lu files, %lu group items, %lu directories) inside the signature of \"%s\" "
         "at offset %lu, after %lu bytes of padding; the certificate table now holds %lu bytes\n",
         kTool, static_cast<unsigned long>(placement.blockSize), static_cast<unsigned long>(description.files.size()),
         static_cast<unsigned long>(description.groupItems.size()),
         static_cast<unsigned long>(description.directories.size()), executable,
         static_cast<unsigned long>(placement.dataOffset), static_cast<unsigned long>(placement.padding),
         static_cast<unsigned long>(placement.tableSize));
  return 0;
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
  size_t badLine = 0;
  if (!parseUninstallDescription(text, description, &badLine)) {
    fprintf(stderr,
            "%s: %s, line %lu: not a record; expected tab-separated \"file\", NAME[, FLAG 0-255[, FIRST, SECOND]], "
            "or \"group\", CAPTION, TARGET, or \"dir\", NAME; texts of at most 519 bytes\n",
            kTool, descriptionFile, static_cast<unsigned long>(badLine));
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
  if (outcome != SignedAppend::notSigned)
    return placeSigned(executable, description, original, outcome, signedFile, placement);

  FILE* file = fopen(executable, "r+b");
  if (!file) {
    fprintf(stderr, "%s: cannot open the executable \"%s\" for appending\n", kTool, executable);
    return 1;
  }
  std::string block;
  long size = 0;
  bool appended = appendBlock(file, description, block, size);
  if (fclose(file) != 0) appended = false;
  if (!appended) {
    fprintf(stderr, "%s: cannot append the uninstall data to \"%s\" (a file of 2 GB or more, or a write error)\n",
            kTool, executable);
    return 1;
  }
  printf("%s: appended %lu bytes (%lu files, %lu group items, %lu directories) to \"%s\" at offset %lu\n", kTool,
         static_cast<unsigned long>(block.size()), static_cast<unsigned long>(description.files.size()),
         static_cast<unsigned long>(description.groupItems.size()),
         static_cast<unsigned long>(description.directories.size()), executable, static_cast<unsigned long>(size));
  return 0;
}
