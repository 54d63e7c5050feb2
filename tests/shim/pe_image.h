// Reads the export and import tables of a PE image of this program's own
// flavour (PE32 or PE32+, as the test is built), either from the
// bytes of a file on disk or from a module loaded in this process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class PeImage {
 public:
  struct ExportedName {
    std::string name;
    DWORD ordinal;  // biased by the ordinal base, as GetProcAddress takes it
  };
  struct Exports {
    std::string moduleName;
    DWORD ordinalBase = 0;
    DWORD functionCount = 0;
    std::vector<ExportedName> names;
  };

  bool loadFile(const std::string& path);
  void useModule(HMODULE module);

  bool exports(Exports* result) const;
  std::vector<std::string> importedLibraries() const;
  // The import-address-table slot through which the image calls
  // `library`!`function`; null when it imports no such function.
  void** importSlot(const char* library, const char* function) const;

 private:
  const IMAGE_NT_HEADERS* ntHeaders() const;
  const IMAGE_DATA_DIRECTORY* directory(int index) const;
  // The bytes at an address relative to the image base, or null when fewer
  // than `size` of them lie inside the image.
  const unsigned char* at(DWORD rva, DWORD size) const;
  std::string text(DWORD rva) const;
  std::vector<const IMAGE_IMPORT_DESCRIPTOR*> importDescriptors() const;

  std::string fileBytes_;
  const unsigned char* module_ = nullptr;
};
