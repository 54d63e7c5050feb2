// A signed PE laid out by hand for the tests: synthetic PE headers with a
// certificate table entry, and one WIN_CERTIFICATE holding a DER SignedData of
// the Authenticode shape (its digests and signature are filler bytes: only the
// layout matters to the placement of the uninstall data).
#pragma once

#include <cstdint>
#include <string>

#include "synthetic_pe.h"

namespace synthetic_signature {

// DER of one element of a definite length, the length in its shortest form.
inline std::string der(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  const uint64_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<char>(n));
  } else {
    std::string digits;
    for (uint64_t v = n; v; v >>= 8) digits.insert(digits.begin(), static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(0x80 | digits.size()));
    out += digits;
  }
  return out + content;
}

inline std::string oid(const std::string& body) { return der(0x06, body); }

const std::string signedDataOid = "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02";
const std::string sha256Oid = std::string("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);
const std::string timestampOid = "\x2B\x06\x01\x04\x01\x82\x37\x03\x03\x01";  // an RFC 3161 counter-signature

// An attribute as a timestamp is one: its type and one value.
inline std::string attribute(const std::string& oidBody, const std::string& value) {
  return der(0x30, oid(oidBody) + der(0x31, value));
}

struct Shape {
  size_t signatureSize = 256;        // the encrypted digest's length
  size_t certificateSize = 700;      // the certificates' filler
  std::string unauthenticated;       // the [1]'s content; empty: no [1]
  bool withUnauthenticated = false;
};

inline std::string signerInfo(const Shape& s) {
  std::string signer = der(0x02, "\x01") + der(0x30, der(0x30, std::string(40, 'I')) + der(0x02, "\x2F")) +
                       der(0x30, oid(sha256Oid)) + der(0xA0, attribute(sha256Oid, der(0x04, std::string(32, 'H')))) +
                       der(0x30, oid("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01")) +
                       der(0x04, std::string(s.signatureSize, '\x5A'));
  if (s.withUnauthenticated) signer += der(0xA1, s.unauthenticated);
  return der(0x30, signer);
}

// The ContentInfo of a SignedData with one signer.
inline std::string contentInfo(const Shape& s) {
  std::string indirect = der(0x30, oid("\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x04") + der(0xA0, std::string(60, 'C')));
  std::string signedData = der(0x02, "\x01") + der(0x31, der(0x30, oid(sha256Oid))) + indirect +
                           der(0xA0, der(0x30, std::string(s.certificateSize, 'X'))) + der(0x31, signerInfo(s));
  return der(0x30, oid(signedDataOid) + der(0xA0, der(0x30, signedData)));
}

// One WIN_CERTIFICATE around `der`, padded with zeros to 8 bytes; the length
// counts the padding, as signing tools write it.
inline std::string certificate(const std::string& derBytes) {
  std::string c(8, '\0');
  c += derBytes;
  while (c.size() % 8) c.push_back('\0');
  synthetic_pe::put(c, 0, static_cast<uint32_t>(c.size()), 4);
  synthetic_pe::put(c, 4, 0x0200, 2);
  synthetic_pe::put(c, 6, 0x0002, 2);
  return c;
}

// Offsets in the synthetic PE32 image (headers at 0x40, optional header 0xE0
// long): the CheckSum field and the certificate table's directory entry.
const size_t optionalHeaderAt = 0x40 + 24;
const size_t checksumAt = optionalHeaderAt + 64;
const size_t securityEntryAt = optionalHeaderAt + 96 + 4 * 8;

// A PE32 image of one section (0x400 bytes of code at 0x200) with 16 data
// directories, the certificate table `table` at its end.
inline std::string signedImage(const std::string& table) {
  synthetic_pe::Headers h;
  h.sections.push_back({0x200, 0x400});
  std::string b = synthetic_pe::image(h, 0x600);
  synthetic_pe::put(b, optionalHeaderAt, 0x10B, 2);       // PE32
  synthetic_pe::put(b, optionalHeaderAt + 92, 16, 4);     // NumberOfRvaAndSizes
  for (size_t i = 0x200; i < 0x600; ++i) b[i] = static_cast<char>(i * 7);
  if (!table.empty()) {
    synthetic_pe::put(b, securityEntryAt, static_cast<uint32_t>(b.size()), 4);
    synthetic_pe::put(b, securityEntryAt + 4, static_cast<uint32_t>(table.size()), 4);
  }
  return b + table;
}

inline std::string signedImage(const Shape& s = Shape()) { return signedImage(certificate(contentInfo(s))); }

}  // namespace synthetic_signature
