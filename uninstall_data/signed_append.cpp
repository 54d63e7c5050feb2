// Rewrites the certificate table of a signed executable with the uninstall
// data inside the signature. Only the elements from the outside in to the last
// signer's unauthenticated attributes are decoded and encoded again (the
// ContentInfo, its [0], the SignedData, its signerInfos, the last SignerInfo,
// its [1]); everything before them on each level, the signed parts included,
// is copied byte for byte. Every field is read only from bytes that lie within
// the file, lengths in 64 bits.
#include "signed_append.h"

#include <cstring>
#include <vector>

#include "executable_image.h"
#include "little_endian.h"
#include "pe_checksum.h"

const unsigned char uninstallDataAttributeOid[22] = {0x06, 0x14, 0x69, 0x81, 0x80, 0xE8, 0xBC, 0x86, 0xE3, 0xC9, 0xB2,
                                                     0x93, 0x97, 0x8A, 0xE0, 0xD8, 0xC2, 0xE0, 0x8A, 0xDC, 0xE8, 0x37};

namespace {

const unsigned char signedDataOid[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};

const unsigned char tagInteger = 0x02;
const unsigned char tagOctetString = 0x04;
const unsigned char tagOid = 0x06;
const unsigned char tagSequence = 0x30;
const unsigned char tagSet = 0x31;
const unsigned char tagExplicit0 = 0xA0;           // ContentInfo's content
const unsigned char tagUnauthenticated = 0xA1;     // [1] IMPLICIT SET OF Attribute

const uint16_t certificateRevision = 0x0200;       // WIN_CERT_REVISION_2_0
const uint16_t certificatePkcsSignedData = 0x0002; // WIN_CERT_TYPE_PKCS_SIGNED_DATA
const uint64_t certificateHeaderSize = 8;          // dwLength, wRevision, wCertificateType
const uint64_t tableAlignment = 8;
const uint64_t largestFile = 0xFFFFFFFFull;
const uint32_t securityDirectory = 4;              // IMAGE_DIRECTORY_ENTRY_SECURITY

struct Element {
  unsigned char tag;
  uint64_t start;    // the tag's offset
  uint64_t content;  // the content's offset
  uint64_t end;      // one past the content
};

// One element at `at` whose every byte lies before `limit`. Definite lengths
// only (DER); an indefinite one (BER) or a multi-byte tag is refused.
bool readElement(const std::string& b, uint64_t at, uint64_t limit, Element& e) {
  if (limit > b.size() || at >= limit || limit - at < 2) return false;
  const unsigned char tag = static_cast<unsigned char>(b[at]);
  if ((tag & 0x1F) == 0x1F) return false;
  const unsigned char first = static_cast<unsigned char>(b[at + 1]);
  uint64_t p = at + 2;
  uint64_t length = first;
  if (first >= 0x80) {
    const uint64_t count = first & 0x7F;
    if (count == 0 || count > 4 || limit - p < count) return false;
    length = 0;
    for (uint64_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(b[p + i]);
    p += count;
  }
  if (length > limit - p) return false;
  e = Element{tag, at, p, p + length};
  return true;
}

// The children of a constructed element, which must fill its content exactly.
bool childrenOf(const std::string& b, const Element& parent, std::vector<Element>& children) {
  children.clear();
  for (uint64_t at = parent.content; at < parent.end;) {
    Element child;
    if (!readElement(b, at, parent.end, child)) return false;
    children.push_back(child);
    at = child.end;
  }
  return true;
}

bool sameBytes(const std::string& b, const Element& e, const unsigned char* bytes, size_t size) {
  return e.end - e.start == size && memcmp(b.data() + e.start, bytes, size) == 0;
}

uint64_t lengthSize(uint64_t length) {
  if (length < 0x80) return 1;
  uint64_t count = 1;
  while (length >> (8 * count)) ++count;
  return 1 + count;
}

uint64_t encodedSize(uint64_t contentSize) { return 1 + lengthSize(contentSize) + contentSize; }

void appendHeader(std::string& out, unsigned char tag, uint64_t length) {
  out.push_back(static_cast<char>(tag));
  if (length < 0x80) {
    out.push_back(static_cast<char>(length));
    return;
  }
  const uint64_t count = lengthSize(length) - 1;
  out.push_back(static_cast<char>(0x80 | count));
  for (uint64_t i = count; i > 0; --i) out.push_back(static_cast<char>(length >> (8 * (i - 1)) & 0xFF));
}

// A field of `width` bytes at `offset`, which lies within `b`.
void putField(std::string& b, uint64_t offset, uint32_t value, int width) {
  writeLittleEndian(reinterpret_cast<unsigned char*>(&b[static_cast<size_t>(offset)]), value, width);
}

const unsigned char* at(const std::string& b, uint64_t offset) {
  return reinterpret_cast<const unsigned char*>(b.data()) + offset;
}

// The fields of the PE headers this changes.
struct PeFields {
  uint64_t checksumAt = 0;
  uint64_t securityEntryAt = 0;  // the certificate table's data directory entry
  uint64_t headersEnd = 0;       // the end of the section table
};

// False when the file is no PE image with a data directory that has a
// certificate table entry: such a file has no signature.
bool findPeFields(const std::string& b, PeFields& f) {
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return false;
  const uint64_t newHeader = readLittleEndian32(at(b, 0x3C));
  if (newHeader > b.size() || b.size() - newHeader < 24 || memcmp(b.data() + newHeader, "PE\0\0", 4) != 0)
    return false;
  const uint64_t optionalSize = readLittleEndian16(at(b, newHeader + 4 + 16));
  const uint64_t optional = newHeader + 24;
  if (optional > b.size() || b.size() - optional < optionalSize || optionalSize < 2) return false;
  const uint16_t magic = readLittleEndian16(at(b, optional));
  uint64_t countAt = 0;
  if (magic == 0x10B)
    countAt = 92;  // PE32
  else if (magic == 0x20B)
    countAt = 108;  // PE32+
  else
    return false;
  const uint64_t directories = countAt + 4;
  const uint64_t entryEnd = directories + (securityDirectory + 1) * 8;
  if (optionalSize < entryEnd) return false;
  if (readLittleEndian32(at(b, optional + countAt)) <= securityDirectory) return false;
  f.checksumAt = optional + 64;
  f.securityEntryAt = optional + directories + securityDirectory * 8;
  f.headersEnd = optional + optionalSize + 40ull * readLittleEndian16(at(b, newHeader + 4 + 2));  // the sections'
  return true;
}

// One level of the path from the ContentInfo in to the last signer's
// attributes: its tag and its content before the element that changes.
struct Level {
  unsigned char tag;
  std::string before;
};

std::string bytesOf(const std::string& b, uint64_t from, uint64_t to) { return b.substr(from, to - from); }

// Walks the DER from the ContentInfo to the last SignerInfo. Gives the levels
// outside in and, for the SignerInfo's [1], the attributes kept (every one but
// an earlier uninstall data attribute).
bool walkSignature(const std::string& b, const Element& contentInfo, std::vector<Level>& levels,
                   std::string& keptAttributes) {
  std::vector<Element> children;
  if (contentInfo.tag != tagSequence || !childrenOf(b, contentInfo, children) || children.size() != 2) return false;
  if (!sameBytes(b, children[0], signedDataOid, sizeof signedDataOid) || children[1].tag != tagExplicit0) return false;
  levels.push_back(Level{tagSequence, bytesOf(b, children[0].start, children[0].end)});
  const Element explicitContent = children[1];

  if (!childrenOf(b, explicitContent, children) || children.size() != 1 || children[0].tag != tagSequence)
    return false;
  levels.push_back(Level{tagExplicit0, std::string()});
  const Element signedData = children[0];

  // version, digestAlgorithms, contentInfo, [certificates], [crls], signerInfos
  if (!childrenOf(b, signedData, children) || children.size() < 4 || children[0].tag != tagInteger ||
      children.back().tag != tagSet)
    return false;
  levels.push_back(Level{tagSequence, bytesOf(b, signedData.content, children.back().start)});
  const Element signerInfos = children.back();

  if (!childrenOf(b, signerInfos, children) || children.empty() || children.back().tag != tagSequence) return false;
  levels.push_back(Level{tagSet, bytesOf(b, signerInfos.content, children.back().start)});
  const Element signerInfo = children.back();

  // version, sid, digestAlgorithm, [0] authenticated, signatureAlgorithm,
  // signature, [1] unauthenticated
  if (!childrenOf(b, signerInfo, children) || children.size() < 5 || children[0].tag != tagInteger) return false;
  const Element last = children.back();
  keptAttributes.clear();
  if (last.tag == tagOctetString) {
    levels.push_back(Level{tagSequence, bytesOf(b, signerInfo.content, signerInfo.end)});
    return true;
  }
  if (last.tag != tagUnauthenticated || children[children.size() - 2].tag != tagOctetString) return false;
  levels.push_back(Level{tagSequence, bytesOf(b, signerInfo.content, last.start)});
  std::vector<Element> attributes;
  if (!childrenOf(b, last, attributes)) return false;
  for (const Element& attribute : attributes) {
    std::vector<Element> parts;
    if (attribute.tag != tagSequence || !childrenOf(b, attribute, parts) || parts.size() != 2 ||
        parts[0].tag != tagOid)
      return false;
    if (sameBytes(b, parts[0], uninstallDataAttributeOid, sizeof uninstallDataAttributeOid)) continue;
    keptAttributes += bytesOf(b, attribute.start, attribute.end);
  }
  return true;
}

// The DER's size with `payload` bytes in the attribute's OCTET STRING.
uint64_t derSize(const std::vector<Level>& levels, uint64_t keptSize, uint64_t payload) {
  uint64_t size = encodedSize(sizeof uninstallDataAttributeOid + encodedSize(encodedSize(payload)));
  size = encodedSize(keptSize + size);  // the [1]
  for (size_t i = levels.size(); i > 0; --i) size = encodedSize(levels[i - 1].before.size() + size);
  return size;
}

std::string encodeSignature(const std::vector<Level>& levels, const std::string& kept, uint32_t padding,
                            const std::string& block) {
  const uint64_t payload = padding + block.size();
  std::string inner;
  appendHeader(inner, tagSequence, sizeof uninstallDataAttributeOid + encodedSize(encodedSize(payload)));
  inner.append(reinterpret_cast<const char*>(uninstallDataAttributeOid), sizeof uninstallDataAttributeOid);
  appendHeader(inner, tagSet, encodedSize(payload));
  appendHeader(inner, tagOctetString, payload);
  inner.append(padding, '\0');
  inner += block;

  std::string wrapped;
  appendHeader(wrapped, tagUnauthenticated, kept.size() + inner.size());
  wrapped += kept;
  wrapped += inner;
  for (size_t i = levels.size(); i > 0; --i) {
    std::string outer;
    appendHeader(outer, levels[i - 1].tag, levels[i - 1].before.size() + wrapped.size());
    outer += levels[i - 1].before;
    outer += wrapped;
    wrapped.swap(outer);
  }
  return wrapped;
}

}  // namespace

SignedAppend placeInsideSignature(const std::string& executable, const UninstallDescription& description,
                                  std::string& signedFile, SignedPlacement* placement) {
  signedFile.clear();
  PeFields pe;
  if (!findPeFields(executable, pe)) return SignedAppend::notSigned;
  const uint64_t tableOffset = readLittleEndian32(at(executable, pe.securityEntryAt));
  const uint64_t tableSize = readLittleEndian32(at(executable, pe.securityEntryAt + 4));
  if (tableSize == 0) return SignedAppend::notSigned;
  // The table's entry holds a file offset, not an address. The table is
  // rewritten from there on, so it must lie past the headers this changes.
  if (tableOffset < pe.headersEnd || tableOffset > executable.size() || executable.size() - tableOffset != tableSize)
    return SignedAppend::tableMisplaced;
  // Nor may a section claim bytes of the table: the reader would find the
  // records inside the image.
  uint64_t imageEnd = 0;
  if (findImageEnd(at(executable, 0), executable.size(), imageEnd) != ImageEnd::found || imageEnd > tableOffset)
    return SignedAppend::tableMisplaced;

  // One WIN_CERTIFICATE: the DER, then fewer than 8 zero bytes of alignment,
  // whether its length counts them or not.
  if (tableSize < certificateHeaderSize) return SignedAppend::notOneSignature;
  const uint64_t certificateLength = readLittleEndian32(at(executable, tableOffset));
  if (readLittleEndian16(at(executable, tableOffset + 4)) != certificateRevision ||
      readLittleEndian16(at(executable, tableOffset + 6)) != certificatePkcsSignedData ||
      certificateLength < certificateHeaderSize || certificateLength > tableSize)
    return SignedAppend::notOneSignature;
  Element contentInfo;
  if (!readElement(executable, tableOffset + certificateHeaderSize, tableOffset + certificateLength, contentInfo))
    return SignedAppend::unreadableSignature;
  const uint64_t tableEnd = tableOffset + tableSize;
  if (tableEnd - contentInfo.end >= tableAlignment) return SignedAppend::notOneSignature;
  for (uint64_t i = contentInfo.end; i < tableEnd; ++i)
    if (executable[i] != '\0') return SignedAppend::notOneSignature;

  std::vector<Level> levels;
  std::string kept;
  if (!walkSignature(executable, contentInfo, levels, kept)) return SignedAppend::unreadableSignature;

  std::string block;
  if (!encodeUninstallData(description, 0, block)) return SignedAppend::badDescription;
  // The padding that makes the DER a multiple of 8 bytes; a length that
  // grows by a byte on some level as the padding grows only moves it on.
  uint32_t padding = 0;
  while (derSize(levels, kept.size(), padding + block.size()) % tableAlignment != 0)
    if (++padding == 8 * tableAlignment) return SignedAppend::tooLarge;
  const uint64_t der = derSize(levels, kept.size(), padding + block.size());
  const uint64_t newSize = tableOffset + certificateHeaderSize + der;
  if (newSize > largestFile) return SignedAppend::tooLarge;
  const uint32_t dataOffset = static_cast<uint32_t>(newSize - block.size());
  if (!encodeUninstallData(description, dataOffset, block)) return SignedAppend::badDescription;

  std::string file = executable.substr(0, tableOffset);
  file.append(certificateHeaderSize, '\0');
  putField(file, tableOffset, static_cast<uint32_t>(certificateHeaderSize + der), 4);
  putField(file, tableOffset + 4, certificateRevision, 2);
  putField(file, tableOffset + 6, certificatePkcsSignedData, 2);
  file += encodeSignature(levels, kept, padding, block);
  putField(file, pe.securityEntryAt + 4, static_cast<uint32_t>(certificateHeaderSize + der), 4);
  putField(file, pe.checksumAt, peChecksum(at(file, 0), file.size(), pe.checksumAt), 4);

  if (placement) {
    placement->tableOffset = static_cast<uint32_t>(tableOffset);
    placement->tableSize = static_cast<uint32_t>(certificateHeaderSize + der);
    placement->padding = padding;
    placement->dataOffset = dataOffset;
    placement->blockSize = static_cast<uint32_t>(block.size());
  }
  signedFile.swap(file);
  return SignedAppend::placed;
}
