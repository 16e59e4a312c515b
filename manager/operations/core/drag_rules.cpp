// drag_rules.cpp -- drag commands, transfer lists, and reading back what an archive holds.
#include "manager/operations/core/drag_rules.h"

#include <cstdlib>
#include <cstring>

#include "engines/common/core/crc32.h"
#include "engines/common/zipformat/zip_records.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"
#include "shared/codec/inflate.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;
using rules::Line;
using rules::SameNoCase;
// Builds the commands for dragging files into and out of ZIP and ARJ archives, and reads archives
// back to tell whether a file is really held. The commands pass their names through a list file in
// the work directory, marked "@" for ZIP and "!" for ARJ, so that list must be written before they
// run. The readers turn an archive into a list of members with backslashed names, each one tested,
// damaged or neither, and SafelyHeld and FindMember search that list. Directory and data reads
// share the input's single position, so the readers seek before they turn to another part of the
// archive.
std::string Backslashed(std::string s) {
  for (char& ch : s)
    if (ch == '/') ch = '\\';
  return s;
}

}  // namespace

// ---- Adding by drag.

bool DragAddNeedsPassword(uint32_t flags, bool target_has_encrypted) {
  // One encrypted member in the target is enough to ask for a password, even with the setting off.
  return On(flags, kSwPassword) || target_has_encrypted;
}

BuiltCommand DragAddZip(const CommandContext& c, const std::string& archive, const DragAdd& a) {
  const uint32_t f = c.flags;
  // The engine's text below has no place for a password, so one sends the job to the outside
  // program just as the outside flag does.
  const bool engine = !a.outside && !a.password;
  Line t(engine, "-a");
  if (!c.pkzip_is_old || engine)
    for (const std::string& s : Pkzip2AddSwitches(f, true)) t.Add(s);
  t.AddIf(On(f, kSwIncAnyFileAttrib), " -w");
  t.AddIf(On(f, kSwRecurseSubdirs), " -rp");
  // A transfer lists copies lying in the work directory, as TransferAddNames builds them. With -P
  // that folder would be stored as part of their names.
  t.AddIf(On(f, kSwStoreFullPaths | kSwStoreRelativePaths) && !a.transfer, " -P");
  // Both date settings together cancel out, and neither switch is passed.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  t.AddIf(keep && !newest, " -k");
  t.AddIf(newest && !keep, " -o");
  t.AddIf(!On(f, kSwMultiVolume), " -b" + WorkSlash(c));
  const std::string list = "@" + ListFilePath(c.work_dir);
  const bool quiet = QuietFor(QuietRule::kSingleVolume, c.view_progress, f);
  BuiltCommand r;
  if (engine) {
    r.backend = Backend::kZipEngine;
    // The engine reads "|" between its arguments and takes quiet as a last "-q"; the outside
    // program below gets blanks and the background field instead.
    r.text = t.text() + "| " + archive + "| " + list + (quiet ? "| -q" : "");
    return r;
  }
  r.text = Program(c, "pkzip") + " " + t.text() + " " + archive;
  if (a.password) r.text += " -s" + *a.password;
  r.text += " " + list;
  r.background = quiet;
  return r;
}

BuiltCommand DragAddArj(const CommandContext& c, const std::string& archive, const DragAdd& a) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ A ") + archive + " !" + ListFilePath(c.work_dir);
  t += ArjAddSwitches(c, false, a.password);
  BuiltCommand r;
  r.text = t;
  r.background = QuietFor(QuietRule::kSingleVolume, c.view_progress, f);
  return r;
}


std::vector<std::string> TransferAddNames(const std::vector<std::string>& extracted, const std::string& work_dir,
                                          bool zip) {
  std::vector<std::string> out;
  std::string dir = work_dir;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  for (const std::string& n : extracted) {
    std::string base = MemberBaseName(n);
    // A folder entry has no last part and names no file to add.
    if (base.empty()) continue;
    // With "C:\WORK", the member "DOCS\A.TXT" gives "C:\WORK\A.TXT" for ZIP and "A.TXT" for ARJ.
    // Bare names are looked up from the current directory, so the ARJ command has to run in the
    // work directory.
    out.push_back(zip ? dir + base : base);
  }
  return out;
}

// ---- Extracting by drag.

bool DragExtractNeedsPassword(uint32_t flags, bool source_has_encrypted) {
  return On(flags, kSwExtractWithPassword) || source_has_encrypted;
}

bool DragExtractKeepsFolders(uint32_t flags, bool target_window) {
  // Without a target window the files come out flat, whatever the setting says. The ZIP and ARJ
  // commands both ask here, so they agree.
  return target_window && On(flags, kSwRestoreSubdirs);
}

BuiltCommand DragExtractZip(const CommandContext& c, const std::string& archive, const DragExtract& e) {
  const uint32_t f = c.flags;
  const bool engine = !e.outside && !e.password;
  Line t(engine, "");
  // Without a target window existing files are overwritten even when the setting is off.
  t.AddIf(!e.target_window || On(f, kSwOverwriteExisting), " -o");
  t.AddIf(DragExtractKeepsFolders(f, e.target_window), " -d");
  // At most one sort switch goes out. If several settings are on, the first in this order wins:
  // name, extender, size, date.
  if (On(f, kSwExtractByName)) t.Add(" -en");
  else if (On(f, kSwExtractByExtender)) t.Add(" -ee");
  else if (On(f, kSwExtractBySize)) t.Add(" -es");
  else if (On(f, kSwExtractByDate)) t.Add(" -ed");
  if (engine || !c.pkzip_is_old) {
    t.AddIf(On(f, kSwExtractReverse), " -er");
    // This switch and -3 below work the other way round: they are added when their setting is off.
    t.AddIf(!On(f, kSwZipDpmi), " -)");
    t.AddIf(On(f, kSwExtractOnlyNewer), " -n");
    t.AddIf(!On(f, kSwUse32BitIns), " -3");
    t.Add(" -+");
    t.Add(" --");
  }
  t.AddIf(On(f, kSwExtractVolumeLabel), " -$");
  const std::string list = "@" + ListFilePath(c.work_dir);
  const bool quiet = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  BuiltCommand r;
  if (engine) {
    r.backend = Backend::kUnzipEngine;
    r.text = t.text() + "| " + archive + "| " + list + (quiet ? "| -q" : "");
    return r;
  }
  r.text = Program(c, "pkunzip") + " " + t.text() + " " + archive + " " + list;
  if (e.password) r.text += " -s" + *e.password;
  r.background = quiet;
  return r;
}

BuiltCommand DragExtractArj(const CommandContext& c, const std::string& archive, const DragExtract& e) {
  const uint32_t f = c.flags;
  std::string t = Program(c, DragExtractKeepsFolders(f, e.target_window) ? "ARJ X " : "ARJ E ") + archive + " !" +
                  ListFilePath(c.work_dir);
  if (On(f, kSwOverwriteExisting) || !e.target_window) t += " -jyo";
  if (On(f, kSwExtractOnlyNewer)) t += " -f";
  if (On(f, kSwExtractVolumeLabel)) t += " -$";
  if (On(f, kSwMultiVolume)) t += " -va";
  // Either reads the listed names as whole stored names.
  t += On(f, kSwRestoreSubdirs) ? " -p1" : " -p";
  t += " -w" + WorkSlash(c);
  if (e.password) t += " -g" + *e.password;
  BuiltCommand r;
  r.text = t;
  r.background = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  return r;
}

std::string ExtractedPath(const std::string& member, bool folders_restored) {
  // folders_restored must be the answer the extract command was built with. "A\B.TXT" lies at
  // "A\B.TXT" if folders were restored and at "B.TXT" if not, both relative to the folder
  // extracted into.
  return folders_restored ? Backslashed(member) : MemberBaseName(member);
}

// ---- Reading back what an archive holds.

namespace {

using namespace tk::zipformat;

// Hands the decoder one member's compressed bytes from the input's current position and then
// reports the end, so decoding cannot run on into the next member. It keeps a reference: the input
// must outlive it, and nothing else may move its position meanwhile.
class RangeSource : public tk::codec::ByteSource {
 public:
  RangeSource(ArchiveInput& in, uint32_t size) : in_(in), size_(size), left_(size) {}
  size_t Read(uint8_t* dst, size_t max) override {
    size_t n = max < left_ ? max : left_;
    n = n ? in_.Read(dst, n) : 0;
    left_ -= n;
    return n;
  }
  uint32_t CompressedSize() const override { return size_; }

 private:
  ArchiveInput& in_;
  uint32_t size_, left_;
};

// Stops the decoding once the data outgrows the length the directory records: such a member
// is damaged whatever follows.
class CrcSink : public tk::codec::OutputSink {
 public:
  explicit CrcSink(uint64_t limit = 0xFFFFFFFFull) : limit_(limit) {}
  bool Write(const uint8_t* data, size_t len) override {
    // The block that goes over the limit is still counted, so the size comparison after decoding
    // fails as well.
    crc = tk::Crc32(crc, data, len);
    size += len;
    return size <= limit_;
  }
  uint32_t crc = 0;
  // 64 bits wide, so that too much data cannot wrap round to the expected 32-bit length.
  uint64_t size = 0;

 private:
  uint64_t limit_;
};

class Heap : public tk::codec::Allocator {
 public:
  void* Allocate(size_t size) override { return std::malloc(size); }
  void Free(void* block) override { std::free(block); }
};

// The CRC and length of n stored bytes at the input's position; false when cut short.
bool StoredCrc(ArchiveInput& in, uint32_t n, CrcSink* sink) {
  uint8_t buf[16384];
  while (n) {
    size_t want = n < sizeof buf ? n : sizeof buf;
    size_t got = in.Read(buf, want);
    if (got != want) return false;
    // Write's answer can be ignored here: n already bounds the loop, and the callers compare the
    // length afterwards.
    sink->Write(buf, got);
    n -= static_cast<uint32_t>(got);
  }
  return true;
}

void TestZipData(ArchiveInput& in, uint64_t local, const CentralFileHeader& h, HeldMember* m) {
  uint8_t head[kLocalHeaderSize];
  LocalFileHeader lh;
  // The data's start comes from the local header's own name and extra lengths, which may differ
  // from the directory's. With a 30-byte fixed part, a 5-byte name and no extra field it lies at
  // local + 35. CRC and sizes are taken from the directory, since a local header may leave them
  // zero when they follow the data.
  if (!in.Seek(local) || in.Read(head, sizeof head) != sizeof head || !ParseLocalFileHeader(head, sizeof head, &lh) ||
      !in.Seek(local + kLocalHeaderSize + lh.name_length + lh.extra_length)) {
    m->damaged = true;
    return;
  }
  CrcSink sink(h.uncompressed_size);
  if (h.method == kMethodStored) {
    if (!StoredCrc(in, h.compressed_size, &sink)) {
      m->damaged = true;
      return;
    }
  } else if (h.method == kMethodDeflated) {
    RangeSource src(in, h.compressed_size);
    Heap heap;
    if (tk::codec::Inflate(src, sink, heap) != tk::codec::kInflateOk) {
      m->damaged = true;
      return;
    }
  } else {
    return;  // a method this check does not decode: the directory entry alone
  }
  // Reached when decoding ended normally. The member counts as tested when both the CRC and the
  // length agree with the directory.
  if (sink.crc != h.crc32 || sink.size != h.uncompressed_size) m->damaged = true;
  else m->tested = true;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened before the shift: 0x80 or more moved up by 24 would not fit a signed
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

bool ReadZipMembers(ArchiveInput& in, bool test_data, std::vector<HeldMember>* out) {
  // On a false return the list may be partly filled and must not be used.
  out->clear();
  const uint64_t size = in.Size();
  if (size < kEndRecordSize) return false;
  const uint64_t span = size < kEndRecordSearchSpan ? size : kEndRecordSearchSpan;
  std::vector<uint8_t> tail(static_cast<size_t>(span));
  if (!in.Seek(size - span) || in.Read(tail.data(), tail.size()) != tail.size()) return false;
  EndOfCentralDir end;
  uint64_t end_at = 0;
  bool found = false;
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (ParseEndOfCentralDir(tail.data() + i, tail.size() - i, &end)) {
      // Turns an index in the tail into a file position: with a file of 5000 bytes, a tail of 1000
      // and i at 900, the record lies at 4900.
      end_at = size - span + i;
      found = true;
      break;
    }
  }
  if (!found || end.central_dir_size > end_at) return false;
  // A self-extractor's offsets may count from the start of the archive, not of the file.
  const uint64_t cd_at = end_at - end.central_dir_size;
  // If the directory is found at 15000 but recorded at 5000, 10000 bytes stand in front of the
  // archive, and a member recorded at 200 is read at 10200. For offsets that count from the file's
  // start the shift is 0.
  const uint64_t shift = cd_at >= end.central_dir_offset ? cd_at - end.central_dir_offset : 0;
  // The size was held against end_at above, so a damaged record cannot ask for a buffer larger
  // than the file.
  std::vector<uint8_t> cd(end.central_dir_size);
  if (!in.Seek(cd_at) || in.Read(cd.data(), cd.size()) != cd.size()) return false;
  size_t at = 0;
  // Members of a sound archive do not overlap: their data together is never more than the file.
  // Past that the directory points twice at the same bytes, and the rest counts as damaged.
  uint64_t decoded = 0;
  for (uint32_t i = 0; i < end.entries_total; ++i) {
    CentralFileHeader h;
    if (!ParseCentralFileHeader(cd.data() + at, cd.size() - at, &h)) return false;
    size_t name_at = at + kCentralHeaderSize;
    if (name_at + h.name_length > cd.size()) return false;
    HeldMember m;
    m.name = Backslashed(std::string(reinterpret_cast<const char*>(cd.data() + name_at), h.name_length));
    m.crc = h.crc32;
    m.size = h.uncompressed_size;
    m.encrypted = (h.flags & kFlagEncrypted) != 0;
    at = name_at + h.name_length + h.extra_length + h.comment_length;
    // Keeps cd.size() - at from wrapping when the next header is parsed.
    if (at > cd.size()) return false;
    // An encrypted member stays neither tested nor damaged, as no password is at hand to decode
    // it.
    if (test_data && !m.encrypted) {
      decoded += h.compressed_size;
      // In a file of 1000 bytes, two entries of 600 add up to 1200, so the second is marked
      // damaged without being decoded.
      if (decoded > size) m.damaged = true;
      else TestZipData(in, h.local_header_offset + shift, h, &m);
    }
    out->push_back(m);
  }
  return true;
}

bool ReadArjMembers(ArchiveInput& in, bool test_data, std::vector<HeldMember>* out) {
  out->clear();
  constexpr size_t kFixed = 34;
  uint64_t pos = 0;
  bool first = true;
  for (;;) {
    uint8_t fixed[kFixed];
    // The bytes 0x60 0xEA read as 0xEA60. If they are missing at the very start this is no ARJ
    // archive; later on the walk just ends, and the members found so far are returned with true.
    if (!in.Seek(pos) || in.Read(fixed, 4) != 4 || Le16(fixed) != 0xEA60) return !first;
    const uint16_t basic = Le16(fixed + 2);
    if (basic == 0) return true;  // the end of the archive
    // fixed also holds the 4 bytes of signature and length, so its indexes run 4 ahead of the
    // header's own: fixed[16] is header byte 12.
    if (basic < kFixed - 4 || in.Read(fixed + 4, kFixed - 4) != kFixed - 4) return false;
    // The extra zero byte ends the name even if the header does not.
    std::vector<uint8_t> block(basic + 1, 0);
    if (!in.Seek(pos + 4) || in.Read(block.data(), basic) != basic) return false;
    const uint8_t header_size = fixed[4], flags = fixed[8], method = fixed[9], type = fixed[10];
    // The last 4 step over the header's CRC, which is not checked here.
    uint64_t next = pos + 4 + basic + 4;
    uint8_t ext[2];
    for (;;) {
      if (!in.Seek(next) || in.Read(ext, 2) != 2) return false;
      next += 2;
      if (Le16(ext) == 0) break;
      // An extended header is followed by its own 4-byte CRC: a length of 10 skips 14 bytes. A
      // length of zero ends the chain.
      next += Le16(ext) + 4u;
    }
    // The first block describes the archive itself and has no data behind it, so these bytes must
    // not be taken for a length.
    const uint32_t compressed = first ? 0 : Le32(fixed + 16);
    if (!first && type <= 1) {
      HeldMember m;
      // A name offset beyond the header is cut back to the added zero byte, which gives an empty
      // name.
      size_t name_at = header_size < basic ? header_size : basic;
      m.name = Backslashed(reinterpret_cast<const char*>(block.data() + name_at));
      m.size = Le32(fixed + 20);
      m.crc = Le32(fixed + 24);
      m.encrypted = (flags & 0x01) != 0;  // garbled
      // Stored data alone is checked. A compressed member stays neither tested nor damaged.
      if (test_data && !m.encrypted && method == 0) {
        CrcSink sink;
        if (!in.Seek(next) || !StoredCrc(in, compressed, &sink) || sink.crc != m.crc || sink.size != m.size)
          m.damaged = true;
        else
          m.tested = true;
      }
      out->push_back(m);
    }
    first = false;
    // Also moves past entries that were not listed. next always lies beyond pos, so the walk
    // cannot stand still.
    pos = next + compressed;
  }
}

bool SafelyHeld(const std::vector<HeldMember>& members, const std::vector<std::string>& names, uint32_t crc,
                uint32_t size) {
  for (const HeldMember& m : members) {
    // Damage rules a member out, but lack of a test does not: an untested member is matched by the
    // CRC and length its archive records.
    if (m.damaged || m.crc != crc || m.size != size) continue;
    for (const std::string& n : names)
      if (!n.empty() && SameNoCase(m.name, Backslashed(n))) return true;
  }
  return false;
}

std::string DraggedStoredName(const std::string& path, const std::string& from_dir, StoredPaths paths) {
  const std::string p = Backslashed(path);
  if (paths == StoredPaths::kNone) return MemberBaseName(p);
  if (paths == StoredPaths::kFull) {
    // Drops the drive and the leading separators: "C:\A\B.TXT" is stored as "A\B.TXT".
    size_t at = p.size() > 1 && p[1] == ':' ? 2 : 0;
    while (at < p.size() && p[at] == '\\') ++at;
    return p.substr(at);
  }
  std::string dir = Backslashed(from_dir);
  // The closing "\" keeps "C:\A" from matching "C:\AB\X.TXT". A path outside from_dir falls back
  // to its base name.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  if (p.size() > dir.size() && SameNoCase(p.substr(0, dir.size()), dir)) return p.substr(dir.size());
  return MemberBaseName(p);
}

// Returns the first match, or null. The pointer goes into the caller's vector and is good only
// while that vector is unchanged.
const HeldMember* FindMember(const std::vector<HeldMember>& members, const std::string& name) {
  const std::string want = Backslashed(name);
  for (const HeldMember& m : members)
    if (SameNoCase(m.name, want)) return &m;
  return nullptr;
}

}  // namespace mgr
