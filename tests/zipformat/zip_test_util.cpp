// zip_test_util.cpp -- the directory tests' sink, archive builder and lister.
#include "zip_test_util.h"

#include <fstream>
#include <iterator>

#include "engines/common/core/crc32.h"

#ifdef TK_HAVE_ZLIB_CONTROL
#include <zlib.h>
#endif

namespace zt {

namespace zf = tk::zipformat;
namespace uz = tk::unzip;

// Returns an empty vector both for a file that cannot be opened and for one of zero length;
// FileExists tells the two apart. Binary mode keeps Windows from translating line ends or stopping
// at a 0x1A byte.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Decides by opening the file for reading, so a file that exists but cannot be read counts as
// absent.
bool FileExists(const std::string& path) { return bool(std::ifstream(path, std::ios::binary)); }

// Puts one separator between the parts without looking at how dir ends, then turns both kinds of
// slash into the platform's own. Off Windows, "a\b" and "c/d" give "a/b/c/d". An empty dir gives a
// path that starts with the separator.
std::string JoinPath(const std::string& dir, const std::string& name) {
#ifdef _WIN32
  const char sep = '\\';
#else
  const char sep = '/';
#endif
  std::string out = dir + sep + name;
  for (char& c : out)
    if (c == '/' || c == '\\') c = sep;
  return out;
}

// Keeps the order of arrival and any repeats, so a test can compare the whole sequence of messages
// and not just their presence.
std::vector<int> CaptureSink::Ids() const {
  std::vector<int> ids;
  for (const DirMessage& m : messages) ids.push_back(m.id);
  return ids;
}

std::string CaptureSink::Comment() const {
  std::string s;
  for (const std::string& p : comment_pieces) s += p;
  return s;
}

// Returns the first match or null. The pointer refers to the sink's own element, so it must not be
// used once the sink is gone or its list has changed.
const DirMessage* CaptureSink::Find(int id) const {
  for (const DirMessage& m : messages)
    if (m.id == id) return &m;
  return nullptr;
}

// Overwrites two bytes in place and never grows the vector; at + 2 must not exceed its size. Put32
// needs four bytes in the same way.
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) { zf::StoreLeUInt16(b->data() + at, v); }
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { zf::StoreLeUInt32(b->data() + at, v); }

namespace {

void Append(std::vector<uint8_t>* out, const std::string& s) { out->insert(out->end(), s.begin(), s.end()); }
void Append(std::vector<uint8_t>* out, const uint8_t* p, size_t n) { out->insert(out->end(), p, p + n); }

}  // namespace

// Writes preamble, members, directory, end record and comment in the order of a real file, noting
// each record's position as it goes. Offsets inside the archive may be shifted, but the positions
// in Layout are always real indexes into the returned bytes, which is what Put16 and Put32 need.
// The length and count fields have 16 bits, and the casts cut larger values.
std::vector<uint8_t> BuildArchive(const TestArchive& a, Layout* layout) {
  std::vector<uint8_t> out;
  Append(&out, a.preamble);
  // With a preamble of 100 bytes that the offsets do not count, the first member lies at 100 and
  // is recorded at 0.
  const size_t shift = a.offsets_count_preamble ? 0 : a.preamble.size();
  Layout lay;
  std::vector<zf::CentralFileHeader> centrals;
  for (const TestMember& m : a.members) {
    const uint32_t crc = tk::Crc32(0, m.data.data(), m.data.size());
    zf::LocalFileHeader lh;
    lh.version_needed = 10;
    lh.flags = uint16_t(m.flags | (m.descriptor ? zf::kFlagDataDescriptor : 0));
    lh.method = zf::kMethodStored;
    lh.time = m.time;
    lh.date = m.date;
    // A member with a descriptor keeps its local CRC and size fields unset; the true values follow
    // its data and also go into the central header.
    if (!m.descriptor) {
      lh.crc32 = crc;
      lh.compressed_size = lh.uncompressed_size = uint32_t(m.data.size());
    }
    lh.name_length = uint16_t(m.name.size());
    lh.extra_length = uint16_t(m.local_extra.size());
    lay.local.push_back(out.size());
    // Sized for the central header's 46 bytes, which leaves room for the local header and the
    // descriptor written through it in turn.
    uint8_t rec[zf::kCentralHeaderSize];
    // The serializer runs while the arguments are evaluated, so rec is filled before Append copies
    // it, and its return value is the number of bytes to copy.
    Append(&out, rec, zf::SerializeLocalFileHeader(lh, rec));
    Append(&out, m.name);
    Append(&out, m.local_extra);
    Append(&out, m.data);
    if (m.descriptor) {
      zf::DataDescriptor dd{crc, uint32_t(m.data.size()), uint32_t(m.data.size())};
      Append(&out, rec, zf::SerializeDataDescriptor(dd, rec));
    }
    zf::CentralFileHeader ch;
    ch.version_made_by = m.version_made_by;
    ch.version_needed = 10;
    ch.flags = lh.flags;
    ch.method = lh.method;
    ch.time = m.time;
    ch.date = m.date;
    ch.crc32 = crc;
    ch.compressed_size = ch.uncompressed_size = uint32_t(m.data.size());
    ch.name_length = uint16_t(m.name.size());
    ch.extra_length = uint16_t(m.central_extra.size());
    ch.comment_length = uint16_t(m.comment.size());
    ch.external_attributes = zf::kDosArchive;
    ch.local_header_offset = uint32_t(lay.local.back() - shift);
    // Held back until all members are written, because the directory follows the last member's
    // data.
    centrals.push_back(ch);
  }
  lay.central_start = out.size();
  for (size_t i = 0; i < centrals.size(); ++i) {
    lay.central.push_back(out.size());
    uint8_t rec[zf::kCentralHeaderSize];
    Append(&out, rec, zf::SerializeCentralFileHeader(centrals[i], rec));
    Append(&out, a.members[i].name);
    Append(&out, a.members[i].central_extra);
    Append(&out, a.members[i].comment);
  }
  zf::EndOfCentralDir end;
  end.entries_this_disk = end.entries_total = uint16_t(centrals.size());
  // Taken before the end record is appended; later, the size would include bytes that are not part
  // of the directory.
  end.central_dir_size = uint32_t(out.size() - lay.central_start);
  end.central_dir_offset = uint32_t(lay.central_start - shift);
  end.comment_length = uint16_t(a.comment.size());
  lay.end_record = out.size();
  uint8_t rec[zf::kEndRecordSize];
  Append(&out, rec, zf::SerializeEndOfCentralDir(end, rec));
  Append(&out, a.comment);
  if (layout) *layout = lay;
  return out;
}

// Runs the whole engine over an archive in memory and copies out what the reader shows for each
// member. If the run stops before the hand-over, members stays empty and only the result and the
// sink tell what happened.
Listing ListArchive(const std::vector<uint8_t>& bytes, const uz::ZipDirOptions& options, const std::string& path) {
  Listing listing;
  uz::MemoryArchiveFile file(bytes.data(), bytes.size());
  auto hand_over = [&](uz::ZipReader& reader) {
    listing.extra_bytes = reader.extra_bytes();
    return uz::WalkCentralDirectory(reader, [&](uz::ZipReader& rd, const uz::CentralEntry& e, unsigned filnum) {
      ListedMember m;
      m.central = e;
      // Must come before OpenLocalEntry, which replaces the reader's current extra field with the
      // local one.
      m.central_extra.assign(rd.extra_field(), rd.extra_field() + rd.extra_field_length());
      m.comment.resize(e.header.comment_length);
      // The comment is fetched from the file by its absolute offset, so the visitor asks nothing
      // of the reader's own position.
      file.ReadAt(uint64_t(e.comment_offset), reinterpret_cast<uint8_t*>(&m.comment[0]), m.comment.size());
      m.local_result = rd.OpenLocalEntry(e.header, filnum, &m.local);
      m.local_extra.assign(rd.extra_field(), rd.extra_field() + rd.extra_field_length());
      // Stored before the result goes back to the walk, so a member whose local header failed is
      // listed with its error code.
      listing.members.push_back(m);
      return m.local_result;
    });
  };
  listing.result = uz::ProcessZipFileCore(&file, path, options, listing.sink, hand_over);
  return listing;
}

// Returns an empty string when the data agrees with the central header, a short reason when it
// does not, and "skip" for a method it cannot check. Deflated members are among the skipped ones
// in a build without zlib.
std::string CheckMemberData(const std::vector<uint8_t>& bytes, const ListedMember& m) {
  const uz::LocalEntry& l = m.local;
  // The sign is tested before the cast, and the sum is formed in 64 bits, so a compressed size of
  // 0xFFFFFFFF cannot wrap round to a small end offset.
  if (l.data_offset < 0 || uint64_t(l.data_offset) + l.compressed_size > bytes.size()) return "range outside the file";
  const uint8_t* data = bytes.data() + l.data_offset;
  const uint32_t want_crc = m.central.header.crc32;
  const uint32_t want_size = m.central.header.uncompressed_size;
  if (l.header.method == zf::kMethodStored) {
    if (l.compressed_size != want_size) return "stored sizes differ";
    if (tk::Crc32(0, data, l.compressed_size) != want_crc) return "stored CRC differs";
    return "";
  }
#ifdef TK_HAVE_ZLIB_CONTROL
  if (l.header.method == zf::kMethodDeflated) {
    z_stream z{};
    // Negative window bits select a raw deflate stream, which is how ZIP stores it: no zlib header
    // and no checksum at the end.
    if (inflateInit2(&z, -15) != Z_OK) return "inflateInit2";
    // The spare byte exposes a stream that yields too much. If 10 bytes are declared and 11 come
    // out, they fit and the size check fails; anything longer runs out of room and never reaches
    // Z_STREAM_END.
    std::vector<uint8_t> out(size_t(want_size) + 1);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = l.compressed_size;
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    uLong produced = z.total_out;
    uLong used = z.total_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return "deflate stream does not end in its range";
    // inflate stops at the end of the deflate data, so unused input means that the recorded
    // compressed size is too large.
    if (used != l.compressed_size) return "deflate stream ends before its range";
    if (produced != want_size) return "inflated size differs";
    if (tk::Crc32(0, out.data(), produced) != want_crc) return "inflated CRC differs";
    return "";
  }
#endif
  return "skip";
}

}  // namespace zt
