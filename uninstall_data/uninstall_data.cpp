// Reader of the uninstall data appended to UlvaneUninstall.exe. The program
// reads its executable into memory and decodes it here, the same function the
// fuzzer feeds, so every byte is checked against the buffer it lies in.
#include "uninstall_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "executable_image.h"
#include "little_endian.h"

namespace {

// The smallest record of each kind: a file record with an empty name (two
// words, the flag, the length), a group item of two empty strings, a
// directory of an empty string.
const uint64_t minFileRecord = 13;
const uint64_t minGroupItem = 8;
const uint64_t minDirectory = 4;
const size_t droppedFileFields = 9;  // first value, second value, flag

UninstallTrailer trailerAt(const unsigned char* p) {
  UninstallTrailer t;
  t.dataOffset = readLittleEndian32(p);
  t.fileCount = readLittleEndian32(p + 4);
  t.reserved = readLittleEndian32(p + 8);
  t.groupItemCount = readLittleEndian32(p + 12);
  t.directoryCount = readLittleEndian32(p + 16);
  return t;
}

// The records, read front to back; nothing may be read at or past the
// trailer.
class RecordCursor {
 public:
  RecordCursor(const unsigned char* at, const unsigned char* end) : at_(at), end_(end) {}

  bool atEnd() const { return at_ == end_; }

  bool skip(size_t count) {
    if (count > static_cast<size_t>(end_ - at_)) return false;
    at_ += count;
    return true;
  }

  // One counted string. The text ends at its first zero byte, and the rest of
  // the counted bytes is skipped.
  bool countedString(const char** text, size_t* length) {
    if (!skip(4)) return false;
    uint32_t count = readLittleEndian32(at_ - 4);
    if (count > longestUninstallText) return false;
    *text = reinterpret_cast<const char*>(at_);
    if (!skip(count)) return false;
    const void* zero = memchr(*text, '\0', count);
    *length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - *text) : count;
    return true;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
};

// Appends one kept name to `storage` at `*used` (when storage is given) and
// counts its room, zero byte included.
void keep(const char* text, size_t length, char* storage, size_t* used) {
  if (storage) {
    memcpy(storage + *used, text, length);
    storage[*used + length] = '\0';
  }
  *used += length + 1;
}

// Walks every record from dataOffset. Without `storage` it only checks them
// and sums the room the kept names take; with it, it copies them there.
// `exact`: the last record must end where the trailer begins.
bool walkRecords(const unsigned char* bytes, size_t recordsEnd, const UninstallTrailer& t, bool exact,
                 char* storage, size_t* used) {
  RecordCursor records(bytes + t.dataOffset, bytes + recordsEnd);
  const char* text = nullptr;
  size_t length = 0;
  *used = 0;
  for (uint32_t i = 0; i < t.fileCount; ++i) {
    if (!records.skip(droppedFileFields) || !records.countedString(&text, &length)) return false;
    keep(text, length, storage, used);
  }
  for (uint32_t i = 0; i < t.groupItemCount; ++i) {
    if (!records.countedString(&text, &length)) return false;
    keep(text, length, storage, used);
    if (!records.countedString(&text, &length)) return false;  // the file it opens
  }
  for (uint32_t i = 0; i < t.directoryCount; ++i) {
    if (!records.countedString(&text, &length)) return false;
    keep(text, length, storage, used);
  }
  return !exact || records.atEnd();
}

// The records begin at or after the end of the executable image: in the
// shipped file dataOffset is exactly that end. A stripped executable to which
// nothing was appended ends in the zero padding of its last section, which
// reads as a trailer of an empty block at offset 0; this is what refuses it.
// In a signed executable the block may lie inside the signature, at the end
// of the certificate table, which lies after every section: the same rule
// holds.
// The image may claim every byte before the trailer; a file that is no PE
// image is read on its trailer alone. Counts the bytes could not hold are
// refused here, before anything is stored.
bool blockFits(const unsigned char* bytes, size_t recordsEnd, const UninstallTrailer& t, uint64_t leastOffset) {
  if (t.dataOffset > recordsEnd || t.dataOffset < leastOffset) return false;
  uint64_t least = t.fileCount * minFileRecord + t.groupItemCount * minGroupItem + t.directoryCount * minDirectory;
  if (least > recordsEnd - t.dataOffset) return false;
  uint64_t imageEnd = 0;
  switch (findImageEnd(bytes, recordsEnd, imageEnd)) {
    case ImageEnd::notAnImage:
      return true;
    case ImageEnd::found:
      return imageEnd <= t.dataOffset;
    case ImageEnd::damaged:
      break;
  }
  return false;
}

// The block whose trailer ends at `end`, its records from at least
// `leastOffset` on; its names into `*storage` (null when there are none).
// Two walks: the first checks every record and measures the names, so that a
// damaged block stores nothing and the names take one exact allocation; the
// second, over the same bytes, cannot fail.
bool decodeBlockEndingAt(const unsigned char* bytes, size_t end, uint64_t leastOffset, bool exact,
                         UninstallTrailer* t, char** storage) {
  *storage = nullptr;
  if (end < uninstallTrailerSize) return false;
  const size_t recordsEnd = end - uninstallTrailerSize;
  *t = trailerAt(bytes + recordsEnd);
  size_t room = 0;
  if (!blockFits(bytes, recordsEnd, *t, leastOffset) || !walkRecords(bytes, recordsEnd, *t, exact, nullptr, &room))
    return false;
  if (room == 0) return true;
  *storage = static_cast<char*>(malloc(room));
  if (!*storage) return false;
  walkRecords(bytes, recordsEnd, *t, exact, *storage, &room);
  return true;
}

}  // namespace

void UninstallData::clear() {
  free(storage_);
  storage_ = nullptr;
  fileNames = {nullptr, 0};
  groupItemCaptions = {nullptr, 0};
  directoryNames = {nullptr, 0};
}

// A signed file: the block lies either inside the signature, as the append
// tool places it (its trailer then ends the file and its records begin inside
// the certificate table), or before the certificate table, when the file was
// signed after the data was appended. The signing tool puts the table at an
// offset that is a multiple of 8, after up to 7 zero bytes: the trailer ends
// just before the table or before such zero bytes, and there the records must
// end exactly at the trailer. A table counts only where a signing tool puts
// it: ending the file, after the whole image. Before it the records must
// begin after the image as the whole file shows it (the bytes before the
// trailer may not even hold the image's headers).
bool decodeUninstallData(const unsigned char* bytes, size_t size, UninstallData& data) {
  data.clear();
  if (!bytes || size < uninstallTrailerSize) return false;
  uint64_t tableOffset = 0, tableSize = 0, imageEnd = 0;
  const bool signedFile = findCertificateTable(bytes, size, tableOffset, tableSize) && tableOffset <= size &&
                          size - tableOffset == tableSize &&
                          findImageEnd(bytes, size, imageEnd) == ImageEnd::found && imageEnd <= tableOffset;
  UninstallTrailer t;
  char* storage = nullptr;
  bool found = decodeBlockEndingAt(bytes, size, signedFile ? tableOffset : 0, false, &t, &storage);
  for (uint64_t zeros = 0; !found && signedFile && zeros < 8 && zeros <= tableOffset; ++zeros) {
    const size_t end = static_cast<size_t>(tableOffset - zeros);
    if (zeros > 0 && bytes[end] != 0) break;
    found = decodeBlockEndingAt(bytes, end, imageEnd, true, &t, &storage);
  }
  if (!found) return false;
  if (!storage) return true;

  data.storage_ = storage;
  const char* name = storage;
  if (t.fileCount) data.fileNames = {name, t.fileCount};
  for (uint32_t i = 0; i < t.fileCount; ++i) name = nextUninstallName(name);
  if (t.groupItemCount) data.groupItemCaptions = {name, t.groupItemCount};
  for (uint32_t i = 0; i < t.groupItemCount; ++i) name = nextUninstallName(name);
  if (t.directoryCount) data.directoryNames = {name, t.directoryCount};
  return true;
}

bool readUninstallData(const char* executablePath, UninstallData& data) {
  data.clear();
  if (!executablePath) return false;
  // msvcrt's fopen shares read and write with other openers, which the
  // running program's own image needs.
  FILE* file = fopen(executablePath, "rb");
  if (!file) return false;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  // A file of 2 GB or more is refused (msvcrt's ftell cannot even give its
  // size), far beyond any uninstaller.
  unsigned char* bytes = nullptr;
  bool read = false;
  if (size >= 0 && static_cast<unsigned long>(size) <= 0x7FFFFFFFul && fseek(file, 0, SEEK_SET) == 0) {
    bytes = static_cast<unsigned char*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    read = bytes && fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  }
  fclose(file);
  bool decoded = read && decodeUninstallData(bytes, static_cast<size_t>(size), data);
  free(bytes);
  return decoded;
}
