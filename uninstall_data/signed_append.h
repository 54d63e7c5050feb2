// The uninstall data of a signed UlvaneUninstall.exe, placed inside its
// Authenticode signature so that the signature still verifies. The signature
// is the certificate table at the end of the file: one WIN_CERTIFICATE holding
// a DER-encoded PKCS#7 SignedData. Its hash covers neither that table, nor the
// table's entry in the data directory, nor the PE checksum, and within the
// SignedData the signer's unauthenticated attributes are signed by no one. So
// the block goes there, as the last attribute of the last signer: one OCTET
// STRING holding zero padding, the records and the trailer, which are then the
// last bytes of the DER, of the table and of the file. The padding makes the
// DER a multiple of 8 bytes long, so the table needs no alignment bytes after
// it. No system call: it works on the file's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "uninstall_data_writer.h"

enum class SignedAppend {
  notSigned,         // no certificate table, or no PE image: the block goes after the file
  placed,            // `signedFile` holds the whole file with the block inside the signature
  tableMisplaced,    // the certificate table does not lie after the headers and sections and end the file
  notOneSignature,   // the table holds more than one PKCS#7 WIN_CERTIFICATE and its alignment
  unreadableSignature,  // the DER is not the SignedData this expects (or is BER with unknown lengths)
  badDescription,    // the description cannot be encoded (a text the reader would not give back)
  tooLarge,          // the signed file would reach 4 GB
};

// The type of the attribute that holds the block: an OID of the 2.25 arc
// (a UUID as one integer), 2.25.85613026640682308048346931065825735735.
extern const unsigned char uninstallDataAttributeOid[22];  // DER, tag and length included

// Where the block went.
struct SignedPlacement {
  uint32_t tableOffset = 0;  // the certificate table's file offset, unchanged
  uint32_t tableSize = 0;    // its new size: the WIN_CERTIFICATE's length, 8 + the DER
  uint32_t padding = 0;      // zero bytes before the records, inside the OCTET STRING
  uint32_t dataOffset = 0;   // the trailer's dataOffset: the first record's file offset
  uint32_t blockSize = 0;    // records and trailer, the file's last bytes
};

// On a signed executable gives `placed` and the new file in `signedFile`: the
// table rewritten with the block in it (an attribute of this type left there
// by an earlier run replaced), the data directory's certificate table size and
// the PE checksum updated, every other byte as it was. On any other outcome
// `signedFile` is left empty.
SignedAppend placeInsideSignature(const std::string& executable, const UninstallDescription& description,
                                  std::string& signedFile, SignedPlacement* placement);
