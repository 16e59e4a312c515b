// extract_files.cpp -- selecting, extracting and testing the members of an archive.
#include "engines/unzip/extract/extract_files.h"

#include <algorithm>
#include <cstdio>

#include "engines/common/core/cmdtext.h"
#include "engines/common/zipformat/zip_constants.h"
#include "engines/unzip/codec/codec_messages.h"
#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/unreduce.h"
#include "engines/unzip/codec/unshrink.h"
#include "engines/unzip/extract/overwrite_rules.h"
#include "shared/wildcard.h"

namespace tk {
namespace {

using unzip::FormatText;
namespace zf = zipformat;

// Walks the central directory and, for each selected member, checks that it can be handled, opens
// its local header, settles the output name, then decodes it and compares its CRC. Walk holds what
// outlasts a member: the options, which dialog answers may change, the worst result so far and the
// one MemberOutput that the members share. Compressed bytes come in through MemberSource and
// decoded ones leave through OutputAdapter, so the decoders know neither the archive nor the file.
// A member that is refused or fails is recorded in the result, and only a failed write is reported
// back to the directory walk.
constexpr uint16_t kArchiveAttribute = 32;

// Filled by StoreMemberInfo from the central entry; host and directory steer MapName, and the
// attributes go to CloseOutput.
struct MemberInfo {
  uint16_t dos_attributes;
  int host;
  bool directory;  // a folder by its attributes, whatever its name ends with
};

// Unix writers keep the file mode in the upper 16 bits of the external attributes: mode 040755
// masked with 0170000 leaves 040000, a directory.
constexpr uint32_t kUnixTypeMask = 0170000, kUnixDirectory = 0040000;

// The member's compressed bytes, straight from the reader's input.
class MemberSource : public unzip::ByteSource {
 public:
  MemberSource(unzip::ZipReader& reader, uint32_t size) : reader_(reader), budget_(size), size_(size) {}
  size_t Read(uint8_t* dst, size_t max) override { return reader_.ReadMemberBytes(dst, max, &budget_); }
  uint32_t CompressedSize() const override { return size_; }

 private:
  unzip::ZipReader& reader_;
  // Kept apart from size_: ReadMemberBytes gets a pointer to this one, while CompressedSize must
  // go on answering the full size.
  uint32_t budget_;
  uint32_t size_;
};

// A member whose stated size fits the output piece is decoded straight into it, with no window
// of the decoder's own (should it pass the piece after all, the decoder takes one then); larger
// ones keep the decoder's window, which comes in one block with its working memory.
class OutputAdapter : public unzip::OutputSink {
 public:
  OutputAdapter(MemberOutput& out, uint32_t stated_size) : out_(out), lend_(stated_size <= out.piece_size()) {}
  // MemberOutput answers 0 for success and a sink answers true, hence the comparison here and in
  // Filled.
  bool Write(const uint8_t* data, size_t len) override { return out_.Put(data, len) == 0; }
  uint8_t* Lend(size_t* room) override { return lend_ ? out_.Lend(room) : nullptr; }
  bool Filled(size_t len) override { return out_.Filled(len) == 0; }

 private:
  MemberOutput& out_;
  bool lend_;
};

// Exact names are compared with the stored spelling, whereas wildcard specs see a copy of the name
// with "\" between folders.
bool Selected(const std::string& stored, const UnzipCommand& cmd) {
  if (cmd.options.process_all) return true;
  for (const std::string& exact : cmd.exact_names)
    if (SameStoredName(stored, exact)) return true;
  std::string name = stored;
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::string& specs = cmd.file_specs;
  size_t start = 0;
  // With "*.TXT,DOC\*," the commas are at 5 and 11, so the specs start at 0 and 6, and start = 12
  // ends the loop. Empty specs between commas are passed over.
  while (start < specs.size()) {
    size_t comma = specs.find(',', start);
    if (comma == std::string::npos) comma = specs.size();
    std::string spec = specs.substr(start, comma - start);
    if (!spec.empty() && MatchWildcard(name.c_str(), spec.c_str())) return true;
    start = comma + 1;
  }
  return false;
}

// State of one run over an archive. Since o_ refers to the caller's options, an answer such as
// "overwrite all" holds for the members that follow and is still set in the command afterwards.
class Walk {
 public:
  Walk(unzip::ZipReader& reader, UnzipCommand& cmd, ExtractHost& host)
      : reader_(reader), cmd_(cmd), o_(cmd.options), host_(host),
        output_(OutputOptions{o_.test, o_.text_convert, o_.to_status_line, o_.quiet}, &host.Target()) {}

  int Run() {
    int worst = unzip::WalkCentralDirectory(
        reader_, [this](unzip::ZipReader&, const unzip::CentralEntry& e, unsigned filnum) {
          return Visit(e, filnum);
        });
    // The walk's own result and the members' results are gathered separately, and the higher one
    // counts.
    worst = std::max(worst, worst_);
    // A member refused by StoreMemberInfo turns a clean 0 into 1 but does not hide a worse result.
    // Unselected members and files kept by the overwrite decision are not counted.
    if (skipped_ && worst == 0) worst = 1;
    return worst;
  }

 private:
  void Raise(int r) { worst_ = std::max(worst_, r); }

  int Visit(const unzip::CentralEntry& e, unsigned filnum) {
    if (!Selected(e.name, cmd_)) return 0;
    MemberInfo info;
    if (!StoreMemberInfo(e, &info)) {
      ++skipped_;
      return 0;
    }
    unzip::LocalEntry local;
    int r = reader_.OpenLocalEntry(e.header, filnum, &local);
    Raise(r);
    // A result of 1 is a warning, and the member is still extracted; above that it is left out,
    // though its result has been recorded.
    if (r > 1) return 0;
    // Kept for DecideOverwrite, which compares them with the existing file's time.
    local_date_ = local.header.date;
    local_time_ = local.header.time;

    std::string output_name;
    // Testing and status line output write no file, so they need no name mapping and ask no
    // overwrite question. This must follow OpenLocalEntry, because the local date and time are
    // used in the decision.
    if (!o_.test && !o_.to_status_line && !DecideOverwrite(reader_.name(), info, &output_name)) return 0;
    int member = ExtractOrTestMember(local, info, output_name);
    Raise(member);
    // Other failures are only recorded through Raise and return 0 here; a failed write also hands
    // its code to the walk.
    return output_.failed() ? unzip::kRunDiskFull : 0;
  }

  // Decides from the central header alone whether the member can be handled. A false return has
  // been logged, except when the user declined the VMS question, and Visit counts it as skipped.
  bool StoreMemberInfo(const unzip::CentralEntry& e, MemberInfo* info) {
    const zf::CentralFileHeader& h = e.header;
    // The low byte holds the version times ten, so 45 is shown as v4.5; the high byte names the
    // host and is tested separately.
    unsigned needed = h.version_needed & 0xFF;
    std::string tens = std::to_string(needed / 10), units = std::to_string(needed % 10);
    if (zf::HostOf(h.version_needed) == zf::kHostVms) {
      if (needed > 42) {
        host_.Log(FormatText(" skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)",
                             {e.name, "VMS", needed / 10, needed % 10, 4, 2}));
        return false;
      }
      // Neither a test nor -o asks: the first writes nothing, and the second has already agreed to
      // go ahead.
      if (!o_.test && !o_.force_overwrite &&
          !host_.AskExtractVms(FormatText("%s: stored in VMS format. Extract anyway?", {e.name})))
        return false;
    } else if (needed > 20) {
      host_.Log(FormatText(" skipping: %-22s  need %s compat. v%u.%u (can do v%u.%u)",
                           {e.name, "PK", needed / 10, needed % 10, 2, 0}));
      return false;
    }
    // Methods up to imploding pass, as does deflating (8); 7, which lies between them, is refused
    // along with those above 8.
    if (h.method > zf::kMethodImploded && h.method != zf::kMethodDeflated) {
      host_.Log(FormatText(" skipping: %-22s  compression method %d", {e.name, h.method}));
      return false;
    }
    if (h.flags & zf::kFlagEncrypted) {
      host_.Log(FormatText("skipping: %-22s  encrypted (not supported).", {e.name}));
      return false;
    }
    info->host = e.host;
    const bool dos_host = e.host == zf::kHostMsDos || e.host == zf::kHostHpfs || e.host == zf::kHostNtfs;
    // The low 16 bits are taken as DOS attributes only for hosts that write them; members from
    // other hosts get just the archive bit.
    info->dos_attributes = dos_host ? uint16_t(h.external_attributes & 0xFFFF) : kArchiveAttribute;
    // Old DOS writers stored a folder without the trailing "/", by its attribute alone.
    info->directory = (dos_host && (h.external_attributes & zf::kDosDirectory)) ||
                      (e.host == zf::kHostUnix && ((h.external_attributes >> 16) & kUnixTypeMask) == kUnixDirectory);
    return true;
  }

  // Maps the name and decides whether an existing file may be replaced; false skips the member.
  bool DecideOverwrite(std::string name, const MemberInfo& info, std::string* output_name) {
    bool renamed = false;
    // Only a rename starts another pass, in which the typed name is mapped and checked like the
    // stored one; the other outcomes return.
    for (;;) {
      MapOptions m;
      m.junk_paths = o_.junk_paths;
      m.keep_version = o_.keep_version;
      // Freshening only replaces files that exist, so it must not make folders for a member that
      // will be skipped. A name the user typed lifts that limit.
      m.may_create = !(o_.freshen && !renamed);
      // A name the user typed is a Windows name; the stored one follows its maker's rules.
      m.host = renamed ? zf::kHostMsDos : info.host;
      m.directory = info.directory && !renamed;
      MapOutcome mapped = MapName(name, m, &host_.FileSystem());
      if (!mapped.created_line.empty()) {
        if (!o_.quiet) host_.StatusLine(mapped.created_line);
        host_.Log(mapped.created_line);
      }
      if (!mapped.message.empty()) host_.Log(mapped.message);
      // An escaping or device path counts as a warning and a mapping failure as 2. A plain skip,
      // such as a directory entry, leaves the result alone.
      if (mapped.escapes) Raise(1);
      if (mapped.result == kMapError) Raise(2);
      if (mapped.result != kMapped) return false;

      OverwriteState s{o_.freshen, o_.update, o_.newer_only, o_.overwrite_all, o_.force_overwrite, o_.skip_all};
      ExistingFile existing = ExistingFile::kNone;
      // The file is looked up only when the answer can change the decision (-o extracts
      // whatever is there): a query per member costs more than the member's data.
      OverwriteAction when_none = tk::DecideOverwrite(ExistingFile::kNone, s, renamed);
      // The rules are tried for all three states of the file. If they agree, existing stays kNone,
      // which then gives that same answer in the switch below.
      if (when_none != tk::DecideOverwrite(ExistingFile::kOlder, s, renamed) ||
          when_none != tk::DecideOverwrite(ExistingFile::kSameOrNewer, s, renamed)) {
        int64_t seconds = 0;
        int found = host_.ExistingFileTime(mapped.output_name, &seconds);
        if (found >= 0) {
          int64_t member_time = DosTimeToUnixTime(local_date_, local_time_);
          // Equal times count as kSameOrNewer; only a file strictly older than the member is
          // kOlder.
          existing = seconds >= member_time ? ExistingFile::kSameOrNewer : ExistingFile::kOlder;
        }
      }
      switch (tk::DecideOverwrite(existing, s, renamed)) {
        case OverwriteAction::kExtract:
          *output_name = mapped.output_name;
          return true;
        case OverwriteAction::kSkip:
          return false;
        case OverwriteAction::kAsk:
          break;
      }
      switch (host_.AskReplace(mapped.output_name)) {
        // Cancel does not end the walk: it skips this member and switches the options so that
        // later ones see skip_all instead of an overwrite mode.
        case 2:
          o_.skip_all = 1;
          o_.overwrite_all = 0;
          o_.force_overwrite = 0;
          return false;
        case 151:
          renamed = true;
          // The dialog starts from the mapped name. Cancelling it or leaving the name empty skips
          // the member.
          name = mapped.output_name;
          if (!host_.AskRename(&name) || name.empty()) return false;
          continue;
        case 153:
          o_.overwrite_all = 1;
          o_.skip_all = 0;
          *output_name = mapped.output_name;
          return true;
        case 152:
          *output_name = mapped.output_name;
          return true;
        default:  // 154, or no dialog could be shown: the existing file is kept
          return false;
      }
    }
  }

  // Works from the local header, decodes by its method and returns the member's result: 0 for
  // success, 1 for a warning such as a wrong CRC, higher for failures. Once the output file has
  // been created, each path out must pass through CloseOutput.
  int ExtractOrTestMember(const unzip::LocalEntry& local, const MemberInfo& info, const std::string& output_name) {
    const zf::LocalFileHeader& h = local.header;
    const std::string& name = reader_.name();
    // One MemberOutput serves the whole run, so it must be reset before the member's first byte.
    output_.Reset();
    bool to_file = !o_.test && !o_.to_status_line;
    if (to_file && !host_.CreateOutput(output_name)) return unzip::kRunDiskFull;
    if (o_.test && !o_.quiet) host_.StatusLine(FormatText("  Testing: %-22s ", {name}));

    const char* line = nullptr;
    switch (h.method) {
      case zf::kMethodStored: line = " Extracting: %-22s "; break;
      case zf::kMethodShrunk: line = "UnShrinking: %-22s "; break;
      case zf::kMethodImploded: line = "  Exploding: %-22s "; break;
      case zf::kMethodDeflated: line = "  Inflating: %-22s "; break;
      default:
        if (h.method >= zf::kMethodReduced1 && h.method <= zf::kMethodReduced4) line = "  Expanding: %-22s ";
    }
    // At quiet 0 the line is shown and logged, at 1 only logged, and from 2 on neither.
    if (!o_.test && o_.quiet < 2 && line) {
      std::string progress = FormatText(line, {name});
      if (!o_.quiet) host_.StatusLine(progress);
      host_.Log(progress);
    }

    MemberSource source(reader_, local.compressed_size);
    // The stated size only decides whether the output piece is lent; the decoder is not held to it
    // by the adapter.
    OutputAdapter sink(output_, h.uncompressed_size);
    unzip::DecoderIo io{source, sink, host_.DecoderAllocator(), host_.DecoderMessages()};
    int result = 0;
    // Inflate is the preset, so the deflated case below sets only the result.
    unzip::DecoderKind kind = unzip::DecoderKind::kInflate;
    bool decoded = true;
    switch (h.method) {
      case zf::kMethodStored: {
        uint8_t piece[kOutputBufferSize];
        size_t n;
        uint32_t budget = local.compressed_size;
        // Ends when no bytes are left or a write fails. The failure is picked up by
        // output_.failed() below, and data that ends early is left to the CRC check.
        while ((n = reader_.ReadMemberBytes(piece, sizeof piece, &budget)) > 0)
          if (output_.Put(piece, n)) break;
        // Copying yields no decoder code, so there is nothing for DescribeDecoderResult to
        // translate.
        decoded = false;
        break;
      }
      case zf::kMethodShrunk:
        kind = unzip::DecoderKind::kUnshrink;
        result = unzip::UnshrinkMember(io);
        break;
      case zf::kMethodImploded:
        kind = unzip::DecoderKind::kExplode;
        result = unzip::Explode(io, h.flags, h.uncompressed_size);
        break;
      case zf::kMethodDeflated:
        result = unzip::Inflate(io);
        break;
      default:
        if (h.method >= zf::kMethodReduced1 && h.method <= zf::kMethodReduced4) {
          kind = unzip::DecoderKind::kUnreduce;
          result = unzip::UnreduceMember(io, h.method, h.uncompressed_size);
        } else {
          // Reachable although StoreMemberInfo filters methods: that check reads the central
          // header, while this switch reads the local one.
          host_.Log(FormatText("%s: unknown compression method", {name}));
          // Nothing of the member came out: no empty file stands for it.
          if (to_file) host_.CloseOutput(h.date, h.time, info.dos_attributes, OutputEnd::kCut);
          return 1;
        }
    }

    int member = 0;
    if (decoded && result != 0) {
      unzip::DecoderOutcome outcome = unzip::DescribeDecoderResult(kind, result);
      if (outcome.message_id) {
        host_.Log(FormatText(unzip::CodecMessageText(outcome.message_id),
                             {unzip::DecoderName(kind), name}));
      }
      // The decoder's code becomes a member result. If that is below 2, the CRC is still compared.
      member = outcome.member_result;
    }
    // Flushing also happens after a decoder error, so the bytes decoded before it reach the
    // output. A write failure outranks the decoder's result.
    if (output_.failed() || output_.Flush()) member = unzip::kRunDiskFull;
    // The CRC decides before the file is closed: only a whole, checked file may replace one.
    const uint32_t crc = output_.Crc();
    // Requiring member < 2 means that data the decoder refused counts as damaged even if its CRC
    // happens to match.
    const bool crc_right = member < 2 && crc == h.crc32;
    if (to_file) {
      // The failed write is tested first, because a file cut short must be reported as kCut
      // whatever its CRC says.
      OutputEnd end = output_.failed() ? OutputEnd::kCut : crc_right ? OutputEnd::kWhole : OutputEnd::kDamaged;
      // If the finished file cannot take its place, the member fails with the disk-full result,
      // which also suppresses the CRC verdict below.
      if (!host_.CloseOutput(h.date, h.time, info.dos_attributes, end)) member = unzip::kRunDiskFull;
    }

    // From 2 up the member has already failed, so neither " OK" nor a CRC complaint is added.
    if (member < 2) {
      if (crc_right) {
        if (o_.test) {
          if (!o_.quiet) host_.StatusLine(" OK");
          host_.Log(" OK");
        }
      } else {
        char text[80];
        std::snprintf(text, sizeof text, "Bad CRC %08lx  (should be %08lx).", (unsigned long)crc,
                      (unsigned long)h.crc32);
        host_.Log(text);
        member = std::max(member, 1);
      }
    }
    return member;
  }

  unzip::ZipReader& reader_;
  UnzipCommand& cmd_;
  UnzipOptions& o_;
  ExtractHost& host_;
  // Must stay declared after o_: members are initialized in declaration order, and this one's
  // initializer reads the options through o_.
  MemberOutput output_;
  int worst_ = 0;
  int skipped_ = 0;
  uint16_t local_date_ = 0, local_time_ = 0;
};

}  // namespace

// cmd is not const because answers in the overwrite dialog are written into its options.
int ExtractOrTestFiles(unzip::ZipReader& reader, UnzipCommand& cmd, ExtractHost& host) {
  Walk walk(reader, cmd, host);
  return walk.Run();
}

}  // namespace tk
