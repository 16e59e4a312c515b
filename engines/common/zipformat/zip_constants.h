// zip_constants.h -- the on-disk constants of the ZIP format: signatures, record sizes, methods, flags.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk::zipformat {

// Record signatures as little-endian 32-bit values ("PK" and two bytes).
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;     // "PK" 3 4
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;  // "PK" 7 8
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;   // "PK" 1 2
constexpr uint32_t kEndRecordSignature = 0x06054B50;       // "PK" 5 6
// A spanned archive begins with the data descriptor's signature.
constexpr uint32_t kSpanningMarker = kDataDescriptorSignature;
// ZIP64's whole-archive records: its end record follows the central directory, and its locator
// stands right before the classic end record, whose fields then may hold 0xFFFF or 0xFFFFFFFF.
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;  // "PK" 6 6
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;    // "PK" 6 7
constexpr size_t kZip64LocatorSize = 20;

// Fixed part of each record, signature included; the variable fields follow.
constexpr size_t kSignatureSize = 4;
constexpr size_t kLocalHeaderSize = 30;    // then name, extra field
constexpr size_t kDataDescriptorSize = 16;  // with its signature
constexpr size_t kCentralHeaderSize = 46;  // then name, extra field, comment
constexpr size_t kEndRecordSize = 22;      // then the archive comment

constexpr uint32_t kMaxFieldLength = 65535;  // any 16-bit length field
// The end record lies within this many bytes of the file's end: the record and the longest comment.
constexpr uint32_t kEndRecordSearchSpan = kEndRecordSize + kMaxFieldLength;  // 65,557

// Compression methods.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodShrunk = 1;
constexpr uint16_t kMethodReduced1 = 2;  // reduced with factor 1; factors 2 to 4 are 3 to 5
constexpr uint16_t kMethodReduced4 = 5;
constexpr uint16_t kMethodImploded = 6;
constexpr uint16_t kMethodTokenized = 7;
constexpr uint16_t kMethodDeflated = 8;

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagImplode8kWindow = 0x0002;  // implode: 8 KB window, else 4 KB
constexpr uint16_t kFlagImplode3Trees = 0x0004;    // implode: literals are coded, three trees
constexpr uint16_t kFlagDeflateMaximum = 0x0002;   // deflate: level 9 (cleared before writing)
constexpr uint16_t kFlagDeflateFast = 0x0004;      // deflate: level 1
constexpr uint16_t kFlagDataDescriptor = 0x0008;   // CRC and sizes follow the data
// Bits 13-15 carry nothing a reader compares between the local and the central header.
constexpr uint16_t kFlagsComparedMask = 0x1FFF;

// Host systems (high byte of "version made by") that the engines tell apart.
constexpr uint8_t kHostMsDos = 0;
constexpr uint8_t kHostVms = 2;
constexpr uint8_t kHostUnix = 3;
constexpr uint8_t kHostHpfs = 6;
constexpr uint8_t kHostTops20 = 10;
constexpr uint8_t kHostNtfs = 11;
constexpr uint8_t kHostLimit = 12;  // higher host bytes count as this

// What the zip engine writes: version 2.0 on MS-DOS, for stored and deflated entries alike.
constexpr uint16_t kVersionMadeBy = 20;
constexpr uint16_t kVersionNeeded = 20;

// MS-DOS attribute bits of the external attributes.
constexpr uint32_t kDosReadOnly = 0x01;
constexpr uint32_t kDosHidden = 0x02;
constexpr uint32_t kDosSystem = 0x04;
constexpr uint32_t kDosDirectory = 0x10;
constexpr uint32_t kDosArchive = 0x20;

}  // namespace tk::zipformat
