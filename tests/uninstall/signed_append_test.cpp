// The uninstall data placed inside the signature of a signed executable: where
// it goes, what stays byte for byte, the lengths and the checksum fixed, and
// every signature that cannot take it refused with nothing produced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "little_endian.h"
#include "pe_checksum.h"
#include "signed_append.h"
#include "synthetic_signature.h"
#include "uninstall_data.h"
#include "uninstall_data_writer.h"
#include "uninstall_lists.h"

using namespace synthetic_signature;

namespace {

// The pointer is good only while s lives and is not changed.
const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Does no bounds check: four bytes must exist at that offset.
uint32_t word(const std::string& s, size_t at) { return readLittleEndian32(bytesOf(s) + at); }

// A DER element as the test reads it, independently of the code under test.
struct Node {
  unsigned char tag = 0;
  // Offsets from the start of the whole string, not of the parent: start is the tag, content the
  // first byte after the length, end one past the last byte. They hold only for the string they
  // were read from.
  size_t start = 0, content = 0, end = 0;
};

// Decodes one header and fails if the element would run past the end of b. For 30 82 01 0A the low
// bits of 82 give two length bytes, the length is 266, the content starts at `at` + 4 and the
// element ends at `at` + 270.
bool node(const std::string& b, size_t at, Node& n) {
  if (at + 2 > b.size()) return false;
  n.tag = static_cast<unsigned char>(b[at]);
  size_t length = static_cast<unsigned char>(b[at + 1]), p = at + 2;
  if (length & 0x80) {
    size_t count = length & 0x7F;
    length = 0;
    for (size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(b[p + i]);
    p += count;
  }
  n.start = at;
  n.content = p;
  n.end = p + length;
  return n.end <= b.size();
}

// Steps from one element's end to the next one's start and does not descend. It stops at the
// parent's end or at the first child that cannot be read, so a damaged parent gives a shorter
// list. Callers that take front() or back() need a parent with at least one child.
std::vector<Node> children(const std::string& b, const Node& parent) {
  std::vector<Node> list;
  for (size_t at = parent.content; at < parent.end;) {
    Node n;
    if (!node(b, at, n)) break;
    list.push_back(n);
    at = n.end;
  }
  return list;
}

// The last signer of the SignedData whose ContentInfo starts at `at`.
Node lastSigner(const std::string& b, size_t at) {
  Node contentInfo;
  EXPECT_TRUE(node(b, at, contentInfo));
  // A ContentInfo is a type OID followed by the content in an explicit [0], so the last child is
  // the wrapper and its one child is the SignedData.
  Node explicitContent = children(b, contentInfo).back();
  Node signedData = children(b, explicitContent).front();
  // The signerInfos set closes the SignedData. Taking the last child works whether or not the
  // optional certificates and CRLs come before it.
  Node signerInfos = children(b, signedData).back();
  return children(b, signerInfos).back();
}

UninstallDescription sampleDescription() {
  UninstallDescription d;
  EXPECT_TRUE(parseUninstallDescription("file\tbin\\start.cmd\t1\nfile\treadme.txt\ngroup\tStart Server\tbin\\start.cmd\n"
                                        "dir\tbin\n",
                                        d, nullptr));
  return d;
}

// Keeps the outcome, the produced bytes and the reported offsets together, so that a test can
// check the offsets against the bytes.
struct Placed {
  SignedAppend outcome;
  std::string file;
  SignedPlacement where;
};

Placed place(const std::string& executable, const UninstallDescription& d = sampleDescription()) {
  Placed p;
  p.outcome = placeInsideSignature(executable, d, p.file, &p.where);
  return p;
}

// What every placement must give: the file ends with the table, which holds
// the WIN_CERTIFICATE and nothing after its DER; the block is the DER's last
// bytes; the reader finds the records; the headers say so.
void expectSoundPlacement(const std::string& original, const Placed& p, const UninstallDescription& d) {
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(SignedAppend::placed, p.outcome);
  const size_t table = p.where.tableOffset;
  // The table must stay at its old offset, because the data grows it at its end and moves nothing
  // before it.
  EXPECT_EQ(word(original, securityEntryAt), table);
  EXPECT_EQ(p.file.size(), table + p.where.tableSize);
  EXPECT_EQ(p.where.tableSize, word(p.file, securityEntryAt + 4));
  EXPECT_EQ(p.where.tableSize, word(p.file, table));  // dwLength
  // The revision 2.0 and the PKCS signed-data type of the WIN_CERTIFICATE header, which takes
  // eight bytes; the DER therefore starts at table + 8.
  EXPECT_EQ(0x0200u, readLittleEndian16(bytesOf(p.file) + table + 4));
  EXPECT_EQ(0x0002u, readLittleEndian16(bytesOf(p.file) + table + 6));
  EXPECT_EQ(0u, p.where.tableSize % 8);
  Node contentInfo;
  ASSERT_TRUE(node(p.file, table + 8, contentInfo));
  EXPECT_EQ(p.file.size(), contentInfo.end) << "alignment bytes after the DER";

  // Before the table only the checksum and the table's size changed.
  std::string before = p.file.substr(0, table), expected = original.substr(0, table);
  // Copies the two fields that may differ from the result into the expectation, so that the
  // comparison covers all the other bytes. Their values are checked on their own: the size above,
  // the checksum below.
  for (size_t i = 0; i < 4; ++i) {
    expected[checksumAt + i] = before[checksumAt + i];
    expected[securityEntryAt + 4 + i] = before[securityEntryAt + 4 + i];
  }
  EXPECT_EQ(expected, before);
  // Recomputed over the finished file. The function itself is checked with hand-worked sums in the
  // PeChecksum test.
  EXPECT_EQ(peChecksum(bytesOf(p.file), p.file.size(), checksumAt), word(p.file, checksumAt));

  // The block: the last bytes, its records from dataOffset, the padding zeros.
  std::string block;
  // The block's trailer records where its records start, so the expected block must be encoded
  // with the offset inside the signature, not with the original file's size.
  ASSERT_TRUE(encodeUninstallData(d, p.where.dataOffset, block));
  EXPECT_EQ(block.size(), p.where.blockSize);
  EXPECT_EQ(p.file.size() - block.size(), p.where.dataOffset);
  EXPECT_EQ(block, p.file.substr(p.where.dataOffset));
  EXPECT_EQ(std::string(p.where.padding, '\0'), p.file.substr(p.where.dataOffset - p.where.padding, p.where.padding));

  // The last attribute of the last signer: the type, one OCTET STRING value
  // that holds the padding and the block exactly.
  Node signer = lastSigner(p.file, table + 8);
  // The unauthenticated attributes are the optional [1] at the end of a SignerInfo. Without them
  // the last child would be the signature value, which the tag check rules out.
  Node unauthenticated = children(p.file, signer).back();
  ASSERT_EQ(0xA1, unauthenticated.tag);
  Node attribute = children(p.file, unauthenticated).back();
  std::vector<Node> parts = children(p.file, attribute);
  ASSERT_EQ(2u, parts.size());
  // Compared from the tag on, since the constant holds the OID's tag and length as well as its
  // content.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(uninstallDataAttributeOid), sizeof uninstallDataAttributeOid),
            p.file.substr(parts[0].start, parts[0].end - parts[0].start));
  std::vector<Node> values = children(p.file, parts[1]);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(0x04, values[0].tag);
  EXPECT_EQ(p.where.dataOffset - p.where.padding, values[0].content);
  // The value ends where the file ends, so the elements around it all end there too, and nothing
  // can follow the block.
  EXPECT_EQ(p.file.size(), values[0].end);

  UninstallData data;
  // Only the file and directory names are compared after reading; the group items are covered by
  // the byte comparison of the block above.
  ASSERT_TRUE(decodeUninstallData(bytesOf(p.file), p.file.size(), data));
  std::vector<std::string> files;
  for (const UninstallFileRecord& f : d.files) files.push_back(f.name);
  EXPECT_EQ(files, namesOf(data.fileNames));
  EXPECT_EQ(d.directories, namesOf(data.directoryNames));
}

}  // namespace

TEST(PeChecksum, SumsWordsWithCarriesLeavesOutTheFieldAndAddsTheSize) {
  // Worked sums: 01 02 03 gives 0x0201 + 0x0003 = 0x0204, plus the size 3. FFFF + 0002 = 0x10001
  // folds to 0x0002, plus 4. With the field at 2, AA BB CC DD drop out and 0x0010 + 0x0020 =
  // 0x0030, plus 8. An offset of 100 lies past the bytes, so nothing is left out there.
  struct Case {
    const char* what;
    std::string bytes;
    size_t checksumAt;
    uint32_t expected;
  } cases[] = {
      {"an odd last byte is a word of its own", std::string("\x01\x02\x03", 3), 100, 0x0204 + 3},
      {"a carry folds back in", std::string("\xFF\xFF\x02\x00", 4), 100, 0x0002 + 4},
      {"the field reads as zero", std::string("\x10\x00\xAA\xBB\xCC\xDD\x20\x00", 8), 2, 0x0030 + 8},
      {"an empty file", std::string(), 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, peChecksum(bytesOf(c.bytes), c.bytes.size(), c.checksumAt)) << c.what;
}

TEST(SignedAppend, PlacesTheBlockAsTheLastSignersLastAttribute) {
  const std::string original = signedImage();
  Placed p = place(original);
  expectSoundPlacement(original, p, sampleDescription());
  // The signer's parts before its new [1] stay byte for byte.
  Node oldSigner = lastSigner(original, word(original, securityEntryAt) + 8);
  Node newSigner = lastSigner(p.file, p.where.tableOffset + 8);
  // Compared from the content on, because the signer's own length grows with the new attribute.
  // The new signer's range stops where its [1] starts, which must be the whole of the old content.
  EXPECT_EQ(original.substr(oldSigner.content, oldSigner.end - oldSigner.content),
            p.file.substr(newSigner.content, children(p.file, newSigner).back().start - newSigner.content));
}

// Every padding from 0 to 7, and DER lengths that cross from one length byte
// to two and from two to three on the way.
TEST(SignedAppend, ThePaddingLeavesNoAlignmentBytesWhateverTheSizes) {
  std::vector<bool> paddings(8, false);
  // One more signature byte moves the needed padding by one, but a length field that grows at the
  // same moment can skip a value. Sixteen sizes leave room for that where eight might not.
  for (size_t signature = 200; signature < 216; ++signature) {
    Shape s;
    s.signatureSize = signature;
    const std::string original = signedImage(s);
    Placed p = place(original);
    expectSoundPlacement(original, p, sampleDescription());
    // Must be an ASSERT, as the padding is the index into the eight flags on the next line.
    ASSERT_LT(p.where.padding, 8u);
    paddings[p.where.padding] = true;
  }
  EXPECT_EQ(std::vector<bool>(8, true), paddings);

  // A block of ~65,000 bytes: the OCTET STRING's length and every one around
  // it need three bytes in one of the cases, two in another.
  UninstallDescription big;
  // 200 names of 320 characters make 64,000 bytes of text, and the rest of each record brings the
  // block close to 65,535, the largest length that fits two length bytes.
  for (int i = 0; i < 200; ++i) big.directories.push_back(std::string(320, static_cast<char>('a' + i % 26)));
  // Steps of 300 bytes carry the enclosing lengths over that limit. A longer length field moves
  // everything after it, so the padding has to be worked out with the final field sizes.
  for (size_t certificates : {100u, 400u, 700u, 1000u, 1300u}) {
    Shape s;
    s.certificateSize = certificates;
    const std::string original = signedImage(s);
    Placed p = place(original, big);
    expectSoundPlacement(original, p, big);
  }
}

TEST(SignedAppend, KeepsOtherUnauthenticatedAttributesAndReplacesAnEarlierBlock) {
  Shape s;
  s.withUnauthenticated = true;
  const std::string timestamp = attribute(timestampOid, der(0x30, std::string(300, 'T')));
  s.unauthenticated = timestamp;
  const std::string original = signedImage(s);
  Placed first = place(original);
  expectSoundPlacement(original, first, sampleDescription());
  Node unauthenticated = children(first.file, lastSigner(first.file, first.where.tableOffset + 8)).back();
  std::vector<Node> attributes = children(first.file, unauthenticated);
  // The attribute that was there comes first and the block second, since the block has to end the
  // file.
  ASSERT_EQ(2u, attributes.size());
  EXPECT_EQ(timestamp, first.file.substr(attributes[0].start, attributes[0].end - attributes[0].start));

  // Run again on its output: the earlier block goes, the timestamp stays.
  UninstallDescription other;
  // Differs from the sample description, so anything left of the first block would show.
  other.directories.push_back("second run");
  Placed second = place(first.file, other);
  expectSoundPlacement(first.file, second, other);
  attributes = children(second.file, children(second.file, lastSigner(second.file, second.where.tableOffset + 8)).back());
  ASSERT_EQ(2u, attributes.size());
  EXPECT_EQ(timestamp, second.file.substr(attributes[0].start, attributes[0].end - attributes[0].start));
  // Placing over an earlier block gives the same bytes as placing into the original, so no old
  // padding, length or record survives a second run.
  EXPECT_EQ(second.file, place(original, other).file);

  // An empty [1] is taken too.
  Shape empty;
  empty.withUnauthenticated = true;
  // Builds the image twice and relies on equal shapes giving equal bytes.
  expectSoundPlacement(signedImage(empty), place(signedImage(empty)), sampleDescription());
}

TEST(SignedAppend, AnUnsignedFileIsLeftToThePlainAppend) {
  std::string withoutDirectories = signedImage(std::string());
  // Sets the number of directory entries to 4, which leaves indexes 0 to 3; the certificate table
  // is index 4.
  synthetic_pe::put(withoutDirectories, optionalHeaderAt + 92, 4, 4);  // no certificate table entry
  std::string pe64 = signedImage(std::string());
  synthetic_pe::put(pe64, optionalHeaderAt, 0x20B, 2);  // the PE32+ directory sits 16 bytes later, still zero
  // The first text contains a zero byte, so its length of 17 is given; as a plain literal it would
  // end after 14 characters.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no PE image", std::string("MZ image bytes\0\x01\x02", 17)},
      {"an empty file", std::string()},
      {"a PE image with a zero certificate table entry", signedImage(std::string())},
      {"a PE32+ image with a zero certificate table entry", pe64},
      {"a data directory of four entries", withoutDirectories},
  };
  for (const auto& c : cases) {
    Placed p = place(c.bytes);
    // An outcome of its own, apart from the refusals, so that a caller can tell a file with no
    // signature from one whose signature cannot take the data.
    EXPECT_EQ(SignedAppend::notSigned, p.outcome) << c.what;
    EXPECT_TRUE(p.file.empty()) << c.what;
  }
}

TEST(SignedAppend, RefusesWhatItCannotPlaceAndProducesNothing) {
  const std::string good = signedImage();
  const size_t table = word(good, securityEntryAt);
  const size_t derAt = table + 8;
  // Overwrites bytes in a copy without changing its length, so each case damages one field and all
  // other offsets stay valid.
  auto with = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  auto word32 = [](uint32_t v) {
    std::string s(4, '\0');
    synthetic_pe::put(s, 0, v, 4);
    return s;
  };
  // Both certificates are complete, so the case turns on their number alone.
  std::string twoCertificates = signedImage(certificate(contentInfo(Shape())) + certificate(contentInfo(Shape())));
  // Puts an OCTET STRING where the [1] should hold a SEQUENCE.
  std::string attributeNotAttribute = signedImage([] {
    Shape s;
    s.withUnauthenticated = true;
    s.unauthenticated = der(0x04, "x");
    return s;
  }());
  // The DER offsets rely on a four-byte ContentInfo header, 30 82 and two length bytes: the length
  // is at derAt + 2, the OID at derAt + 4 and its last byte at derAt + 14. A length of 0x0010 can
  // be read but ends early, while 0x7FFF runs past the certificate, hence the different outcomes.
  // The section count 80 00 is 128, a section table of 128 * 40 = 5120 bytes.
  const struct {
    const char* what;
    std::string bytes;
    SignedAppend outcome;
  } cases[] = {
      {"data after the table", good + "appended", SignedAppend::tableMisplaced},
      {"a table shorter than the file's rest", with(securityEntryAt + 4, word32(16)), SignedAppend::tableMisplaced},
      {"a table beyond the file", with(securityEntryAt, word32(0x7FFFFFF0)), SignedAppend::tableMisplaced},
      {"a table inside the headers", with(securityEntryAt, word32(0x40)), SignedAppend::tableMisplaced},
      {"a section that claims the table", with(optionalHeaderAt + 0xE0 + 16, word32(0x500)), SignedAppend::tableMisplaced},
      {"a section table that reaches into the table", with(0x40 + 6, std::string("\x80\x00", 2)),
       SignedAppend::tableMisplaced},
      {"two WIN_CERTIFICATEs", twoCertificates, SignedAppend::notOneSignature},
      {"a certificate of another revision", with(table + 4, std::string("\x00\x01", 2)), SignedAppend::notOneSignature},
      {"an X.509 WIN_CERTIFICATE", with(table + 6, std::string("\x01\x00", 2)), SignedAppend::notOneSignature},
      {"a length past the table", with(table, word32(static_cast<uint32_t>(good.size() - table + 8))),
       SignedAppend::notOneSignature},
      {"a length shorter than its header", with(table, word32(4)), SignedAppend::notOneSignature},
      {"a DER that is not the table's end", with(derAt + 2, std::string("\x00\x10", 2)), SignedAppend::notOneSignature},
      {"an indefinite length", with(derAt + 1, std::string("\x80", 1)), SignedAppend::unreadableSignature},
      {"a length beyond the certificate", with(derAt + 2, std::string("\x7F\xFF", 2)), SignedAppend::unreadableSignature},
      {"not a SEQUENCE", with(derAt, std::string("\x31", 1)), SignedAppend::unreadableSignature},
      {"another content type", with(derAt + 4 + 2 + 8, std::string("\x01", 1)), SignedAppend::unreadableSignature},
      {"an unauthenticated attribute that is no attribute", attributeNotAttribute, SignedAppend::unreadableSignature},
  };
  for (const auto& c : cases) {
    Placed p = place(c.bytes);
    EXPECT_EQ(c.outcome, p.outcome) << c.what;
    EXPECT_TRUE(p.file.empty()) << c.what;
  }
  // Non-zero bytes in the alignment after the DER.
  std::string dirty = good;
  Node contentInfo;
  ASSERT_TRUE(node(dirty, derAt, contentInfo));
  // Without alignment bytes contentInfo.end would equal the size, and the write below would not
  // land on a byte of the file.
  ASSERT_LT(contentInfo.end, dirty.size()) << "the synthetic signature needs alignment bytes";
  dirty[contentInfo.end] = 'x';
  EXPECT_EQ(SignedAppend::notOneSignature, place(dirty).outcome);
  // A text the reader would not give back.
  UninstallDescription bad;
  // Names of 320 characters are placed in the padding test; one of 520 is refused before anything
  // is placed.
  bad.directories.push_back(std::string(520, 'd'));
  EXPECT_EQ(SignedAppend::badDescription, place(good, bad).outcome);
}

// The reader takes the block inside the table like any other, and still
// refuses a signed copy with nothing placed and a damaged block.
TEST(SignedAppend, TheReaderTakesThePlacedBlockAndRefusesAPlainOrDamagedCopy) {
  const std::string original = signedImage();
  UninstallData data;
  EXPECT_FALSE(decodeUninstallData(bytesOf(original), original.size(), data)) << "a signed copy with no data";
  Placed p = place(original);
  ASSERT_EQ(SignedAppend::placed, p.outcome);
  // The block ends the file, so its trailer is found from the end. The first word there is the
  // data offset and the second the number of files.
  const size_t trailer = p.file.size() - uninstallTrailerSize;
  // Each case overwrites one 32-bit word. An offset one too low leaves a byte too many between the
  // records' start and the trailer, so even a shift of one must be noticed.
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } damages[] = {
      {"a data offset inside the image", trailer, 0x100},
      {"a data offset past the trailer", trailer, static_cast<uint32_t>(trailer + 1)},
      {"a data offset inside the padding", trailer, p.where.dataOffset - 1},
      {"more files than the bytes hold", trailer + 4, 1000},
      {"a name longer than the records", p.where.dataOffset + 9, 500},
  };
  for (const auto& d : damages) {
    std::string damaged = p.file;
    synthetic_pe::put(damaged, d.at, d.value, 4);
    EXPECT_FALSE(decodeUninstallData(bytesOf(damaged), damaged.size(), data)) << d.what;
    // A failed read must leave no partly read lists behind.
    EXPECT_TRUE(isEmpty(data)) << d.what;
  }
}

// An executable signed after its data was appended: the signing tool puts
// the certificate table after the data, at an offset that is a multiple of 8
// (after up to 7 zero bytes), and the trailer ends there.
std::string signedAfterAppending(const std::string& block, size_t zeros) {
  std::string file = signedImage(std::string()) + block;
  file.append(zeros, '\0');
  const std::string table = certificate(contentInfo(Shape()));
  synthetic_pe::put(file, securityEntryAt, static_cast<uint32_t>(file.size()), 4);
  synthetic_pe::put(file, securityEntryAt + 4, static_cast<uint32_t>(table.size()), 4);
  return file + table;
}

TEST(SignedAppend, TheReaderTakesABlockThatASignatureFollows) {
  const size_t imageSize = signedImage(std::string()).size();
  // Each padding a signing tool may add; a block whose trailer ends in zero
  // bytes (no directories) before the padding's zeros too.
  for (size_t zeros = 0; zeros < 8; ++zeros) {
    for (bool directories : {true, false}) {
      SCOPED_TRACE(std::to_string(zeros) + (directories ? " zero bytes" : " zero bytes, no directory"));
      UninstallDescription d;
      d.files.push_back({0, 0, 0, "bin\\start.cmd"});
      if (directories) d.directories.push_back("bin");
      std::string block;
      ASSERT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(imageSize), block));
      const std::string file = signedAfterAppending(block, zeros);
      UninstallData data;
      ASSERT_TRUE(decodeUninstallData(bytesOf(file), file.size(), data));
      EXPECT_EQ(std::vector<std::string>{"bin\\start.cmd"}, namesOf(data.fileNames));
      EXPECT_EQ(directories ? std::vector<std::string>{"bin"} : std::vector<std::string>{},
                namesOf(data.directoryNames));
    }
  }
}

TEST(SignedAppend, ABlockBeforeTheSignatureMustEndJustBeforeIt) {
  const size_t imageSize = signedImage(std::string()).size();
  UninstallDescription d;
  d.files.push_back({0, 0, 0, "readme.txt"});
  d.directories.push_back("bin");
  std::string block;
  ASSERT_TRUE(encodeUninstallData(d, static_cast<uint32_t>(imageSize), block));
  const std::string good = signedAfterAppending(block, 3);
  const size_t tableAt = word(good, securityEntryAt);
  struct Damage {
    const char* what;
    std::string file;
  };
  std::string spoilt = good;
  spoilt[tableAt - 2] = 'x';  // a byte between the trailer and the table
  std::string longer = good;
  synthetic_pe::put(longer, securityEntryAt + 4, word(good, securityEntryAt + 4) - 8, 4);
  // The records, 4 bytes that no record holds, the trailer.
  std::string gap = signedImage(std::string()) + block.substr(0, block.size() - uninstallTrailerSize) + "gggg" +
                    block.substr(block.size() - uninstallTrailerSize);
  const std::string table = certificate(contentInfo(Shape()));
  synthetic_pe::put(gap, securityEntryAt, static_cast<uint32_t>(gap.size()), 4);
  synthetic_pe::put(gap, securityEntryAt + 4, static_cast<uint32_t>(table.size()), 4);
  gap += table;
  // A "table" that begins inside the headers, with an empty block's trailer
  // before it that the headers alone could not refuse.
  std::string insideHeaders = signedImage(std::string()) + "tail";
  synthetic_pe::put(insideHeaders, 12, 12, 4);  // dataOffset 12, no records, in the DOS header
  for (size_t at = 16; at < 32; ++at) insideHeaders[at] = '\0';
  synthetic_pe::put(insideHeaders, securityEntryAt, 32, 4);
  synthetic_pe::put(insideHeaders, securityEntryAt + 4, static_cast<uint32_t>(insideHeaders.size() - 32), 4);
  const Damage damages[] = {
      {"a table that begins inside the image", insideHeaders},
      {"no zero byte between the trailer and the table", spoilt},
      {"a table that does not end the file", longer},
      // Allowed at the end of a file, not before a table.
      {"records that do not end at the trailer", gap},
      {"eight zero bytes, more than a signing tool adds", signedAfterAppending(block, 8)},
  };
  for (const Damage& damage : damages) {
    UninstallData data;
    EXPECT_FALSE(decodeUninstallData(bytesOf(damage.file), damage.file.size(), data)) << damage.what;
    EXPECT_TRUE(isEmpty(data)) << damage.what;
  }
}

// A PE32+ image keeps its data directory 16 bytes further on.
TEST(SignedAppend, FindsTheCertificateTableOfAPe32PlusImage) {
  std::string image = signedImage();
  // Read before the old entry is cleared below, as both values are needed again for the new one.
  const uint32_t table = word(image, securityEntryAt), size = word(image, securityEntryAt + 4);
  synthetic_pe::put(image, optionalHeaderAt, 0x20B, 2);
  // Clears the PE32 places of the entry count and the certificate entry, so code that used the
  // PE32 layout here would find no signature.
  synthetic_pe::put(image, optionalHeaderAt + 92, 0, 4);
  // Five entries are the fewest that include index 4, the certificate table.
  synthetic_pe::put(image, optionalHeaderAt + 108, 5, 4);  // NumberOfRvaAndSizes
  synthetic_pe::put(image, securityEntryAt, 0, 4);
  synthetic_pe::put(image, securityEntryAt + 4, 0, 4);
  // The PE32+ directory starts at 112 instead of 96, and index 4 lies 32 bytes into it, at 144.
  const size_t entry = optionalHeaderAt + 112 + 4 * 8;
  synthetic_pe::put(image, entry, table, 4);
  synthetic_pe::put(image, entry + 4, size, 4);
  Placed p = place(image);
  // The checks are written out here because expectSoundPlacement reads the entry at its PE32
  // place.
  ASSERT_EQ(SignedAppend::placed, p.outcome);
  EXPECT_EQ(table, p.where.tableOffset);
  EXPECT_EQ(p.where.tableSize, word(p.file, entry + 4));
  EXPECT_EQ(p.file.size(), table + p.where.tableSize);
  // The checksum field has the same offset in both layouts, so checksumAt still holds.
  EXPECT_EQ(peChecksum(bytesOf(p.file), p.file.size(), checksumAt), word(p.file, checksumAt));
  UninstallData data;
  EXPECT_TRUE(decodeUninstallData(bytesOf(p.file), p.file.size(), data));
}
