// express_rules.cpp -- Express names, paths, commands and the move's proof.
#include "manager/operations/core/express_rules.h"

#include <cstdlib>
#include <cstring>

#include "engines/common/core/crc32.h"
#include "engines/common/zipformat/zip_records.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"
#include "shared/codec/inflate.h"
#include "shared/wildcard.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;
std::string ListToken(const CommandContext& c) { return "@" + ListFilePath(c.work_dir); }

std::string BaseName(const std::string& path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}
bool Matches(const std::string& path, const char* mask) { return MatchWildcard(BaseName(path).c_str(), mask) != 0; }

// Tokens behind "|" for an engine, side by side for a DOS program.
void Add(std::string* t, bool engine, const std::string& token) { *t += (engine ? "|" : "") + token; }

BuiltCommand Built(Backend b, std::string text, bool background) {
  BuiltCommand r;
  r.backend = b;
  r.text = std::move(text);
  r.background = background;
  return r;
}

char Fold(char c) { return c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c); }

}  // namespace

// ---- Kinds and paths.

ExpressKind ExpressKindOfName(const std::string& path) {
  if (Matches(path, "*.ZIP")) return ExpressKind::kZip;
  if (Matches(path, "*.ARJ")) return ExpressKind::kArj;
  if (Matches(path, "*.EXE")) return ExpressKind::kExe;
  return ExpressKind::kNone;
}

ExpressKind ExpressArchiveKind(const std::string& path, bool exe_holds_zip) {
  ExpressKind k = ExpressKindOfName(path);
  if (k == ExpressKind::kExe) return exe_holds_zip ? ExpressKind::kZip : ExpressKind::kNone;
  return k;
}

bool IsArjFamilyName(const std::string& path) { return Matches(path, "*.A??"); }

std::string FolderOfPath(const std::string& path) {
  size_t at = path.find_last_of('\\');
  if (at == std::string::npos) return std::string();
  if (at == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, at);
}

ExpressPathResult ExpressNewArchivePath(const std::string& folder, const std::string& name, bool arj,
                                        std::string* path) {
  if (name.empty() || folder.empty()) return ExpressPathResult::kBadName;
  std::string n = name;
  if (n.find('.') == std::string::npos) n += arj ? ".ARJ" : ".ZIP";
  std::string p = folder;
  if (p.back() != '\\') p += '\\';
  p += n;
  if (p.size() > 259) return ExpressPathResult::kTooLong;
  if (!Matches(p, "*.ARJ") && !Matches(p, "*.ZIP")) return ExpressPathResult::kBadName;
  *path = p;
  return ExpressPathResult::kOk;
}

bool ExpressAddListName(const std::string& entry, bool short_names, bool full_paths, const std::string& directory,
                        std::string* name) {
  return SelectionListName(entry, true, short_names, full_paths, directory, name);
}

// ---- Express add.

bool ExpressAddUsesEngine(uint32_t flags, bool arj) {
  return !arj && !ZipUsesOutsideProgram(flags) && !On(flags, kSwPassword);
}

BuiltCommand ExpressAddZip(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  const bool engine = ExpressAddUsesEngine(f, false) && !password;
  std::string sw = "-a";
  if (engine || !c.pkzip_is_old)
    for (const std::string& s : Pkzip2AddSwitches(f, false)) Add(&sw, engine, s);
  if (On(f, kSwIncAnyFileAttrib)) Add(&sw, engine, " -w");
  if (On(f, kSwRecurseSubdirs)) Add(&sw, engine, " -rp");
  if (On(f, kSwStoreFullPaths)) Add(&sw, engine, " -P");
  if (On(f, kSwKeepOrigArcDate)) Add(&sw, engine, " -k");
  if (On(f, kSwStoreVolumeLabel)) Add(&sw, engine, " -$");
  if (!On(f, kSwMultiVolume)) Add(&sw, engine, " -b" + WorkSlash(c));
  const std::string list = ListToken(c);
  if (engine) {
    std::string t = archive + "| " + sw + "| " + list;
    if (QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f)) t += "| -q";
    return Built(Backend::kZipEngine, t, false);
  }
  std::string t = Program(c, "pkzip") + " " + sw + " " + archive;
  if (password) t += " -s" + *password;
  t += " " + list;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

BuiltCommand ExpressAddArj(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ A ") + archive + " !" + ListFilePath(c.work_dir);
  t += ArjAddSwitches(c, false, password);
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

// ---- Express extract.

bool ExpressExtractUsesEngine(uint32_t flags, bool password) { return !password && !ZipUsesOutsideProgram(flags); }

BuiltCommand ExpressExtractZip(const CommandContext& c, const std::string& archive, const std::string& target,
                               const std::string* password) {
  const uint32_t f = c.flags;
  const bool engine = ExpressExtractUsesEngine(f, password != nullptr);
  std::string o;
  if (On(f, kSwOverwriteExisting)) Add(&o, engine, " -o");
  if (On(f, kSwRestoreSubdirs)) Add(&o, engine, " -d");
  if (On(f, kSwExtractByName)) Add(&o, engine, " -en");
  else if (On(f, kSwExtractByExtender)) Add(&o, engine, " -ee");
  else if (On(f, kSwExtractBySize)) Add(&o, engine, " -es");
  else if (On(f, kSwExtractByDate)) Add(&o, engine, " -ed");
  if (engine || !c.pkzip_is_old) {
    if (On(f, kSwExtractReverse)) Add(&o, engine, " -er");
    for (const std::string& g : Pkware2Group(f)) Add(&o, engine, g);
  }
  if (On(f, kSwExtractOnlyNewer)) Add(&o, engine, " -n");
  if (On(f, kSwExtractVolumeLabel)) Add(&o, engine, " -$");
  const std::string list = ListToken(c);
  const bool quiet = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  if (engine) {
    std::string t = o + "| " + archive + "| " + target + "\\| " + list;
    if (quiet) t += "| -q";
    return Built(Backend::kUnzipEngine, t, false);
  }
  std::string t = Program(c, "pkunzip") + " " + o + " " + archive + " " + target + "\\ " + list;
  if (password) t += " -s" + *password;
  return Built(Backend::kRunner, t, quiet);
}

BuiltCommand ExpressExtractArj(const CommandContext& c, const std::string& archive, const std::string& target,
                               const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, On(f, kSwRestoreSubdirs) ? "ARJ X " : "ARJ E ") + archive + " !" +
                  ListFilePath(c.work_dir) + " " + target + "\\";
  if (On(f, kSwOverwriteExisting)) t += " -jyo";
  if (On(f, kSwExtractOnlyNewer)) t += " -f";
  if (On(f, kSwExtractVolumeLabel)) t += " -$";
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
}

// ---- Express delete.

bool ExpressDeleteUsesEngine(uint32_t flags) { return !ZipUsesOutsideProgram(flags) && !On(flags, kSwPassword); }

BuiltCommand ExpressDeleteZip(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  const bool engine = ExpressDeleteUsesEngine(f) && !password;
  std::string tokens;
  if (engine || !c.pkzip_is_old) {
    if (!On(f, kSwZipDpmi)) Add(&tokens, engine, " -)");
    if (!On(f, kSwZipCompatibility)) Add(&tokens, engine, " -=");
    if (!On(f, kSwNetDetect)) Add(&tokens, engine, " -~");
    if (!On(f, kSwUse32BitIns)) Add(&tokens, engine, " -3");
    Add(&tokens, engine, " -+");
    Add(&tokens, engine, " --");
    if (On(f, kSwSlowMemCopy)) Add(&tokens, engine, " -(");
  }
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  if (keep && !newest) Add(&tokens, engine, " -k");
  if (newest && !keep) Add(&tokens, engine, " -o");
  Add(&tokens, engine, " -b" + WorkSlash(c));
  const std::string list = ListToken(c);
  if (engine) {
    std::string t = "| -d| " + archive + "| " + tokens + "| " + list;
    if (QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f)) t += "|-q";
    return Built(Backend::kZipEngine, t, false);
  }
  std::string t = Program(c, "pkzip") + " -d " + archive + " " + tokens;
  if (password) t += " -s" + *password;
  t += " " + list;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

BuiltCommand ExpressDeleteArj(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  // No "-r" or "-e": with either, ARJ matches a listed name in other folders of the archive too.
  std::string t = Program(c, "ARJ D ") + archive + " !" + ListFilePath(c.work_dir);
  t += ArjDateSwitch(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  t += " -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

// ---- The move's proof.

namespace {

using namespace tk::zipformat;

class RangeSource : public tk::codec::ByteSource {
 public:
  RangeSource(ArchiveBytes& in, uint64_t at, uint32_t size) : in_(in), at_(at), left_(size), size_(size) {}
  size_t Read(uint8_t* dst, size_t max) override {
    size_t n = max < left_ ? max : left_;
    if (n == 0 || !in_.ReadAt(at_, dst, n)) return 0;
    at_ += n;
    left_ -= static_cast<uint32_t>(n);
    return n;
  }
  uint32_t CompressedSize() const override { return size_; }

 private:
  ArchiveBytes& in_;
  uint64_t at_;
  uint32_t left_, size_;
};

class CrcSink : public tk::codec::OutputSink {
 public:
  bool Write(const uint8_t* data, size_t len) override {
    crc = tk::Crc32(crc, data, len);
    size += len;
    return true;
  }
  uint32_t crc = 0;
  uint64_t size = 0;
};

class HeapAllocator : public tk::codec::Allocator {
 public:
  void* Allocate(size_t size) override { return std::malloc(size); }
  void Free(void* block) override { std::free(block); }
};

// The CRC and length of a member's data: stored bytes as they are, deflate decoded.
bool DataCrc(ArchiveBytes& in, uint64_t at, uint32_t compressed, uint16_t method, uint32_t* crc, uint64_t* size) {
  CrcSink sink;
  RangeSource src(in, at, compressed);
  if (method == kMethodStored) {
    uint8_t buf[16384];
    size_t n;
    uint64_t total = 0;
    while ((n = src.Read(buf, sizeof buf)) > 0) {
      sink.Write(buf, n);
      total += n;
    }
    if (total != compressed) return false;
  } else if (method == kMethodDeflated) {
    HeapAllocator heap;
    if (tk::codec::Inflate(src, sink, heap) != tk::codec::kInflateOk) return false;
  } else {
    return false;
  }
  *crc = sink.crc;
  *size = sink.size;
  return true;
}

}  // namespace

bool ReadZipMembersTested(ArchiveBytes& in, std::vector<ArchivedMember>* out) {
  out->clear();
  const uint64_t total = in.Size();
  if (total < kEndRecordSize) return false;
  const uint64_t span = total < kEndRecordSearchSpan ? total : kEndRecordSearchSpan;
  std::vector<uint8_t> tail(static_cast<size_t>(span));
  if (!in.ReadAt(total - span, tail.data(), tail.size())) return false;
  EndOfCentralDir end;
  uint64_t end_at = 0;
  bool found = false;
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (ParseEndOfCentralDir(tail.data() + i, tail.size() - i, &end)) {
      end_at = total - span + i;
      found = true;
      break;
    }
  }
  if (!found || end.this_disk != 0 || end.central_dir_disk != 0) return false;
  if (uint64_t(end.central_dir_size) > end_at) return false;
  // A stub in front of the archive shifts every recorded offset by the same amount.
  const uint64_t dir_at = end_at - end.central_dir_size;
  if (dir_at < end.central_dir_offset) return false;
  const uint64_t shift = dir_at - end.central_dir_offset;
  std::vector<uint8_t> dir(end.central_dir_size);
  if (!dir.empty() && !in.ReadAt(dir_at, dir.data(), dir.size())) return false;
  size_t pos = 0;
  // Members of a sound archive do not overlap: their data together is never more than the file.
  // Past that the directory points twice at the same bytes, and the rest goes untested.
  uint64_t decoded = 0;
  for (uint32_t k = 0; k < end.entries_total; ++k) {
    CentralFileHeader h;
    if (!ParseCentralFileHeader(dir.data() + pos, dir.size() - pos, &h)) return false;
    if (pos + CentralRecordLength(h) > dir.size()) return false;
    ArchivedMember m;
    m.name.assign(reinterpret_cast<const char*>(dir.data() + pos + kCentralHeaderSize), h.name_length);
    m.crc = h.crc32;
    m.size = h.uncompressed_size;
    m.encrypted = (h.flags & 1) != 0;
    pos += CentralRecordLength(h);
    uint8_t local_bytes[kLocalHeaderSize];
    LocalFileHeader local;
    const uint64_t local_at = h.local_header_offset + shift;
    decoded += h.compressed_size;
    if (!m.encrypted && decoded <= total && in.ReadAt(local_at, local_bytes, sizeof local_bytes) &&
        ParseLocalFileHeader(local_bytes, sizeof local_bytes, &local) && local.name_length == h.name_length) {
      uint32_t crc = 0;
      uint64_t size = 0;
      m.tested = DataCrc(in, local_at + LocalRecordLength(local), h.compressed_size, h.method, &crc, &size) &&
                 crc == h.crc32 && size == h.uncompressed_size;
    }
    out->push_back(std::move(m));
  }
  return true;
}

bool ReadArjMembersTested(ArchiveBytes& in, std::vector<ArchivedMember>* out) {
  out->clear();
  constexpr size_t kFixed = 28;  // id, basic size and the fixed part up to the CRC
  const uint64_t total = in.Size();
  uint64_t at = 0;
  bool first_header = true;
  for (;;) {
    uint8_t h[kFixed];
    if (at + 4 > total) return false;
    if (!in.ReadAt(at, h, 4) || h[0] != 0x60 || h[1] != 0xEA) return false;
    const uint16_t basic = static_cast<uint16_t>(h[2] | h[3] << 8);
    if (basic == 0) return !first_header;
    if (basic < kFixed - 4 || at + 4 + basic + 4 > total) return false;
    std::vector<uint8_t> block(basic);
    if (!in.ReadAt(at + 4, block.data(), basic)) return false;
    std::memcpy(h + 4, block.data(), kFixed - 4);
    auto le32 = [&](size_t o) {
      return uint32_t(h[o]) | uint32_t(h[o + 1]) << 8 | uint32_t(h[o + 2]) << 16 | uint32_t(h[o + 3]) << 24;
    };
    const uint8_t first = h[4], flags = h[8], method = h[9], type = h[10];
    const uint32_t compressed = le32(16), original = le32(20), crc = le32(24);
    uint64_t next = at + 4 + basic + 4;
    for (;;) {  // extended headers: a size, the bytes and their CRC, until a size of 0
      uint8_t sz[2];
      if (next + 2 > total || !in.ReadAt(next, sz, 2)) return false;
      const uint16_t ext = static_cast<uint16_t>(sz[0] | sz[1] << 8);
      next += 2;
      if (ext == 0) break;
      next += ext + 4u;
    }
    if (!first_header) {
      if (next + compressed > total) return false;
      if (type <= 1 && first < basic) {
        ArchivedMember m;
        const char* name = reinterpret_cast<const char*>(block.data() + first);
        m.name.assign(name, strnlen(name, basic - first));
        m.crc = crc;
        m.size = original;
        m.encrypted = (flags & 1) != 0;
        if (!m.encrypted && method == 0) {
          uint32_t got = 0;
          uint64_t size = 0;
          m.tested = DataCrc(in, next, compressed, kMethodStored, &got, &size) && got == crc && size == original;
        }
        out->push_back(std::move(m));
      }
      next += compressed;
    }
    first_header = false;
    at = next;
  }
}

bool MovedFileIsArchived(const std::string& path, uint32_t crc, uint32_t size,
                         const std::vector<ArchivedMember>& members, bool trust_encrypted) {
  for (const ArchivedMember& m : members) {
    if (m.name.empty() || m.name.size() > path.size() || m.crc != crc || m.size != size) continue;
    if (!(m.tested || (m.encrypted && trust_encrypted))) continue;
    const size_t start = path.size() - m.name.size();
    if (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') continue;
    bool same = true;
    for (size_t i = 0; i < m.name.size() && same; ++i) same = Fold(path[start + i]) == Fold(m.name[i]);
    if (same) return true;
  }
  return false;
}

}  // namespace mgr
