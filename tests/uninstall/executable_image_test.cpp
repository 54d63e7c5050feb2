// The end of a PE image from its headers: well-formed images, files that are
// no image, and headers cut or bent in every field the search reads. Each
// buffer is allocated to its exact size, so ASan sees any read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "executable_image.h"
#include "synthetic_pe.h"

using namespace synthetic_pe;
using namespace std::string_literals;

namespace {

// Runs the search on a heap copy, since a std::string keeps a readable zero behind its last
// character that would hide a read one byte too far. Empty input still gets one allocated byte,
// but the size passed on stays 0.
ImageEnd findIn(const std::string& bytes, uint64_t& end) {
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
  memcpy(exact.get(), bytes.data(), bytes.size());
  return findImageEnd(exact.get(), bytes.size(), end);
}

// Each pair is a section's file offset and its size on disk. The second section ends last, at
// 0x600 + 0x200 = 0x800, the end most well-formed cases expect.
Headers twoSections() {
  Headers h;
  h.sections = {{0x200, 0x400}, {0x600, 0x200}};
  return h;
}

}  // namespace

TEST(UninstallDataImageEnd, WellFormedHeadersGiveTheEndOfTheLastSectionOnDisk) {
  Headers unordered = twoSections();
  // The same sections with the last one on disk listed first: taking the table's final entry would
  // give 0x600 instead of 0x800.
  unordered.sections = {{0x600, 0x200}, {0x200, 0x400}};
  Headers bss = twoSections();
  bss.sections.push_back({0xFFFFFFF0, 0});  // no bytes on disk, pointer ignored
  Headers bigHeaders;
  bigHeaders.headersSize = 0x1000;
  // This section ends at 0x300, inside the 0x1000 bytes of headers, so the headers' size decides
  // the end.
  bigHeaders.sections = {{0x200, 0x100}};
  Headers noSections;
  Headers beyond32Bits;
  beyond32Bits.sections = {{0xFFFFFF00, 0x200}};  // would wrap to 0x100 in 32 bits
  Headers pe32Plus = twoSections();
  // A longer optional header moves the section table, which must be found through the size in the
  // COFF header and not at a fixed distance.
  pe32Plus.optionalSize = 0xF0;
  Headers farHeader = twoSections();
  farHeader.newHeader = 0x180;
  struct Case {
    const char* what;
    Headers headers;
    uint64_t end;
  } cases[] = {
      {"two sections", twoSections(), 0x800},
      {"sections out of order", unordered, 0x800},
      {"an uninitialized section", bss, 0x800},
      {"headers larger than the sections", bigHeaders, 0x1000},
      {"no sections", noSections, 0x200},
      {"an end beyond 32 bits", beyond32Bits, 0x100000100ull},
      {"a PE32+ optional header", pe32Plus, 0x800},
      {"a PE header after a long DOS stub", farHeader, 0x800},
  };
  for (const Case& c : cases) {
    uint64_t end = 0;
    EXPECT_EQ(ImageEnd::found, findIn(headerBytes(c.headers), end)) << c.what;
    EXPECT_EQ(c.end, end) << c.what;
  }
}

TEST(UninstallDataImageEnd, FilesWithoutAPeHeaderAreNoImage) {
  std::string goodHeaders = headerBytes(twoSections());
  // Overwrites one field in a copy, so every case differs from the good headers in that field
  // alone.
  auto bent = [&](size_t at, uint32_t value, int width) {
    std::string b = goodHeaders;
    put(b, at, value, width);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", "M"},
      {"a trailer of twenty zero bytes", std::string(20, '\0')},
      {"no MZ", bent(0, 'Z' | 'M' << 8, 2)},
      {"a DOS header cut before its pointer", goodHeaders.substr(0, 0x3C)},
      {"a pointer cut short", goodHeaders.substr(0, 0x3F)},
      {"a pointer past the end", bent(0x3C, static_cast<uint32_t>(goodHeaders.size()), 4)},
      {"a pointer of 2^32-1", bent(0x3C, 0xFFFFFFFF, 4)},
      {"a signature cut short", goodHeaders.substr(0, 0x43)},
      {"a wrong signature", bent(0x40, 0x01004550, 4)},
      {"a DOS program", "MZ\x90\0"s + std::string(0x38, 'd') + "\x04\0\0\0"s},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, to show that the search itself sets the end to 0 when it
    // finds no image.
    uint64_t end = 99;
    EXPECT_EQ(ImageEnd::notAnImage, findIn(c.bytes, end)) << c.what;
    EXPECT_EQ(0u, end) << c.what;
  }
}

TEST(UninstallDataImageEnd, APeSignatureWithHeadersThatDoNotFitIsDamaged) {
  Headers h = twoSections();
  std::string good = headerBytes(h);
  // The signature at 0x40 takes 4 bytes and the COFF header 20, which puts the optional header at
  // 0x58 and, 0xE0 bytes on, the section table at 0x138. The cuts below are measured from these
  // offsets.
  const size_t coff = 0x44, optional = coff + 20, table = optional + 0xE0;
  Headers noOptional = twoSections();
  noOptional.optionalSize = 0;
  Headers shortOptional = twoSections();
  // SizeOfHeaders takes bytes 60 to 63 of the optional header, so a size of 63 leaves out its last
  // byte.
  shortOptional.optionalSize = 63;
  Headers manySections = twoSections();
  // The count claims 65535 section headers where the bytes hold two, so the table would run past
  // the end of the buffer.
  manySections.sectionCountOverride = 0xFFFF;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"only the signature", good.substr(0, coff)},
      {"a COFF header cut short", good.substr(0, coff + 19)},
      {"no optional header", headerBytes(noOptional)},
      {"an optional header without SizeOfHeaders", headerBytes(shortOptional)},
      {"an optional header cut in SizeOfHeaders", good.substr(0, optional + 63)},
      {"a section table cut in its first header", good.substr(0, table + 20)},
      {"a section table cut by one byte", good.substr(0, good.size() - 1)},
      {"more sections counted than there are", headerBytes(manySections)},
  };
  // Two section headers of 40 bytes end the good image, at 0x188. If the builder laid its headers
  // out differently, the cuts above would fall in other fields than their names say, so the test
  // stops here.
  ASSERT_EQ(table + 2 * 40, good.size());
  for (const Case& c : cases) {
    uint64_t end = 0;
    EXPECT_EQ(ImageEnd::damaged, findIn(c.bytes, end)) << c.what;
  }
}
