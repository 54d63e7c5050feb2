/*
 * Walks the headers, export table and import table of a PE image, turning image-relative addresses
 * into pointers. The image is a loaded module when module_ is set, and otherwise the bytes in
 * fileBytes_; at() hides that difference from the table readers. at() and ntHeaders() call each
 * other, which ends because at() serves the headers' own addresses without asking ntHeaders().
 * Pointers handed out lead into the current image, so those from a file do not outlive the next
 * loadFile() or useModule().
 */
#include "pe_image.h"

#include <cstring>

#include "test_support.h"

bool PeImage::loadFile(const std::string& path) {
  // at() prefers module_, so a module left set here would be examined instead of the file just
  // read.
  module_ = nullptr;
  return ulvane_test::readFile(path, &fileBytes_) && ntHeaders() != nullptr;
}

void PeImage::useModule(HMODULE module) {
  fileBytes_.clear();
  module_ = reinterpret_cast<const unsigned char*>(module);
}

const unsigned char* PeImage::at(DWORD rva, DWORD size) const {
  // The loader has already placed the sections at their virtual addresses, so no section lookup is
  // needed.
  if (module_) return module_ + rva;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(fileBytes_.data());
  DWORD fileSize = static_cast<DWORD>(fileBytes_.size());
  // Comparing size with what remains after offset avoids a sum that could wrap. With 1000 bytes,
  // offset 996 and size 8, only 4 remain, so the result is null.
  auto inFile = [&](DWORD offset) { return offset <= fileSize && size <= fileSize - offset ? bytes + offset : nullptr; };
  if (fileSize < sizeof(IMAGE_DOS_HEADER)) return nullptr;
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes);
  DWORD ntOffset = static_cast<DWORD>(dos->e_lfanew);
  // This ends the recursion: with e_lfanew 0x80, ntHeaders() asks for addresses 0 and 0x80, and
  // both are answered here.
  if (rva < ntOffset + sizeof(IMAGE_NT_HEADERS)) return inFile(rva);  // headers, before the section table is known
  const IMAGE_NT_HEADERS* nt = ntHeaders();
  if (!nt) return nullptr;
  if (rva < nt->OptionalHeader.SizeOfHeaders) return inFile(rva);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  const unsigned char* tableEnd = reinterpret_cast<const unsigned char*>(section + nt->FileHeader.NumberOfSections);
  if (static_cast<DWORD>(tableEnd - bytes) > fileSize) return nullptr;
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    DWORD start = section->VirtualAddress;
    // With VirtualAddress 0x1000, SizeOfRawData 0x200 and PointerToRawData 0x400, address 0x1010
    // becomes file offset 0x410, while 0x1200 does not match. Memory beyond the raw data has no
    // bytes in the file, so it yields null.
    if (rva >= start && rva - start < section->SizeOfRawData) {
      if (size > section->SizeOfRawData - (rva - start)) return nullptr;
      return inFile(section->PointerToRawData + (rva - start));
    }
  }
  return nullptr;
}

const IMAGE_NT_HEADERS* PeImage::ntHeaders() const {
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const IMAGE_NT_HEADERS* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(at(static_cast<DWORD>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS)));
  // PE32 and PE32+ optional headers differ in layout, so an image of the other flavour is refused
  // before its fields are misread.
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
    return nullptr;
  return nt;
}

const IMAGE_DATA_DIRECTORY* PeImage::directory(int index) const {
  const IMAGE_NT_HEADERS* nt = ntHeaders();
  // The cast turns a negative index into a huge one, which fails the same test.
  if (!nt || static_cast<DWORD>(index) >= nt->OptionalHeader.NumberOfRvaAndSizes) return nullptr;
  const IMAGE_DATA_DIRECTORY* entry = &nt->OptionalHeader.DataDirectory[index];
  return entry->VirtualAddress ? entry : nullptr;
}

std::string PeImage::text(DWORD rva) const {
  std::string result;
  // Asking for one byte at a time lets a string near the end of the data be read without knowing
  // its length; an unreachable address ends it with what was gathered.
  for (const unsigned char* c = at(rva, 1); c && *c; c = at(++rva, 1)) result += static_cast<char>(*c);
  return result;
}

bool PeImage::exports(Exports* result) const {
  const IMAGE_DATA_DIRECTORY* entry = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (!entry) return false;
  const IMAGE_EXPORT_DIRECTORY* table =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(at(entry->VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY)));
  if (!table) return false;
  result->moduleName = text(table->Name);
  result->ordinalBase = table->Base;
  result->functionCount = table->NumberOfFunctions;
  result->names.clear();
  for (DWORD i = 0; i < table->NumberOfNames; ++i) {
    // Names and ordinal indexes are parallel arrays of 4-byte and 2-byte entries: name 3 lies 12
    // bytes into the first, its index 6 bytes into the second.
    const DWORD* nameRva = reinterpret_cast<const DWORD*>(at(table->AddressOfNames + 4 * i, 4));
    const WORD* index = reinterpret_cast<const WORD*>(at(table->AddressOfNameOrdinals + 2 * i, 2));
    if (!nameRva || !index) return false;
    // The stored index counts from zero, so with base 1 an index of 0 is reported as ordinal 1.
    result->names.push_back({text(*nameRva), table->Base + *index});
  }
  return true;
}

std::vector<const IMAGE_IMPORT_DESCRIPTOR*> PeImage::importDescriptors() const {
  std::vector<const IMAGE_IMPORT_DESCRIPTOR*> found;
  const IMAGE_DATA_DIRECTORY* entry = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (!entry) return found;
  for (DWORD rva = entry->VirtualAddress;; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const IMAGE_IMPORT_DESCRIPTOR* d =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(rva, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
    // A descriptor without a name closes the table; the directory's size is not consulted.
    if (!d || !d->Name) break;
    found.push_back(d);
  }
  return found;
}

std::vector<std::string> PeImage::importedLibraries() const {
  std::vector<std::string> names;
  for (const IMAGE_IMPORT_DESCRIPTOR* d : importDescriptors()) names.push_back(text(d->Name));
  return names;
}

void** PeImage::importSlot(const char* library, const char* function) const {
  if (!module_) return nullptr;  // the slots are filled in only in a loaded image
  for (const IMAGE_IMPORT_DESCRIPTOR* d : importDescriptors()) {
    // The loader overwrites FirstThunk with addresses, so names can be matched only through
    // OriginalFirstThunk.
    if (_stricmp(text(d->Name).c_str(), library) != 0 || !d->OriginalFirstThunk) continue;
    const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(at(d->OriginalFirstThunk, 0));
    void** slots = reinterpret_cast<void**>(const_cast<unsigned char*>(at(d->FirstThunk, 0)));
    for (DWORD i = 0; names[i].u1.AddressOfData; ++i) {
      // An import by ordinal carries no name to compare, but still occupies an index, which keeps
      // names and slots in step.
      if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(at(names[i].u1.AddressOfData, sizeof(IMAGE_IMPORT_BY_NAME)));
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) return &slots[i];
    }
  }
  return nullptr;
}
