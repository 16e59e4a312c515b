// link_core.cpp -- the link library's portable rules.
#include "viewer/link/link_core.h"

#include <algorithm>
#include <cstring>

#include "engines/common/zipformat/zip_records.h"
#include "viewer/modules/common/module_paths.h"

namespace tk::viewer::link {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale: bytes from 0x80 up stay
// as they are, both in extensions and in the paths MovableEntries compares.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The zero-ended text that starts at offset of the probe buffer.
std::string TextAt(const uint8_t* head, size_t size, size_t offset) {
  std::string s;
  for (size_t i = offset; i < size && head[i]; ++i) s += char(head[i]);
  return s;
}

// The characters are taken as unsigned, so ANSI letters from 0x80 up do not count as control
// characters. A zero byte is caught by the first test, before strchr could match it against the
// terminator of forbidden.
bool HasControlOr(const std::string& s, const char* forbidden) {
  for (unsigned char c : s)
    if (c < 0x20 || std::strchr(forbidden, c)) return true;
  return false;
}

}  // namespace

uint32_t DetectArchiveType(const std::string& path, const uint8_t* head, size_t size) {
  // The zero-filled copy lets the tests below read fixed offsets up to 411 without checking the
  // length, however short the file is.
  uint8_t b[kProbeSize] = {};
  std::memcpy(b, head, std::min(size, kProbeSize));
  const size_t n = kProbeSize;
  // The last dot of the whole path is taken. For "C:\A.B\FILE" the extension becomes "B\FILE",
  // which matches none of the names below, so the content decides.
  size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : Upper(path.substr(dot + 1));
  const bool gzip_magic = b[0] == 0x1F && b[1] == 0x8B && b[2] == 0x08;
  // The extension wins over the content for these three. "GZ" must also have the magic bytes;
  // without them the file goes on to the content tests.
  if (ext == "ZIP") return kTypeZip;
  if (ext == "LZH") return kTypeLzh;
  if (ext == "TAR") return kTypeTar;
  if (ext == "GZ" && gzip_magic) return kTypeGzip;
  // Offset 30 is where the member name of a ZIP local header starts. The text read from there ends
  // at the first zero byte, so a mark after a zero is not found.
  if (TextAt(b, n, 30).find("PKWARE") != std::string::npos || std::memcmp(b + 405, "DYNAZIP", 7) == 0 ||
      (b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4))
    return kTypeZip;
  std::string lzh = TextAt(b, n, 36);
  if (lzh.find("LHA") != std::string::npos || lzh.find("LHa") != std::string::npos ||
      lzh.find("LHarc") != std::string::npos)
    return kTypeLzh;
  // Without the GZ extension the flag byte must be exactly 8, a gzip header that stores only the
  // original file name. Other flag combinations come back as unknown.
  if (gzip_magic && b[3] == 0x08) return kTypeGzip;
  return kTypeUnknown;
}

const char* ModuleFileFor(uint32_t type) {
  switch (type) {
    case kTypeZip: return "PMZIP32.DLL";
    case kTypeLzh: return "PMLZH32.DLL";
    case kTypeGzip: return "PMGZ32.DLL";
    case kTypeTar: return "PMTAR32.DLL";
  }
  return "";
}

const char* ModuleErrorText(uint32_t code) {
  // The code is the index, so the order is fixed: callers pass plain numbers, such as 15 for a
  // failed write and 17 for a failed read. New texts belong at the end.
  static const char* const kTexts[] = {
      "",
      "Unable to read Zip file.  ",
      "Zip file is too large for this viewer.",
      "This does not appear to be a Zip file.",
      "Zip file appears to be damaged.",
      "Not enough memory to display Zip file contents.",
      "Zip file is too large for this viewer.",
      "Zip file doesn't contain any compressed files.",
      "Unable to open the file that you requested.\r\nPlease check the directory and filename.",
      "Unable to run Archive Program.",
      "Unable to run Extract Program.",
      "Unable to run program.",
      "Unable to run Windows Notepad.",
      "Unable to change to UnZip directory.",
      "Unable to locate file viewer.",
      "Unable to write to output directory.",
      "Unable to execute scanning program.",
      "Unable to read file.",
      // One literal: the text is long but is one entry of the table.
      "This does not appear to be a Zip file.  If it is part of a multi-volume set, please insert the last disk of the set",
  };
  return code < sizeof kTexts / sizeof kTexts[0] ? kTexts[code] : "";
}

uint32_t GrownCapacity(uint32_t capacity, uint32_t count) {
  // With a capacity of 1000, a count of 994 changes nothing, 995 gives 2000, and 2995 passes
  // through 2000 and 3000 to end at 4000.
  if (count + 5 >= capacity) {
    capacity += 1000;
    // The array must hold every entry ReadDirectory writes, however far the count is ahead.
    while (count + 5 >= capacity) capacity += 1000;
  }
  // Growth past the 16-bit field is reported as 0, not cut off: 65000 with a count of 64995 would
  // need 66000.
  return capacity > 0xFFFF ? 0 : capacity;
}

std::vector<size_t> SelectedEntries(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted) {
  std::vector<size_t> out;
  if (selection == kHostAll) {
    for (size_t i = 0; i < entries.size(); ++i) out.push_back(i);
    return out;
  }
  if (selection == kHostTagged)
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].mark == kHostMarkTagged) out.push_back(i);
  // Serves both the highlighted selection and a tagged one that found no tags. A highlight beyond
  // the array selects nothing, so callers must cope with an empty result.
  if (out.empty() && highlighted < entries.size()) out.push_back(highlighted);
  return out;
}

bool IsPasswordNeeded(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted) {
  // Goes through the same selection as the file list, so an encrypted entry outside the selection
  // does not raise the question.
  for (size_t i : SelectedEntries(entries, selection, highlighted))
    if (entries[i].encrypted) return true;
  return false;
}

namespace {
// A folder that starts with a blank or a control character counts as none. The cast matters: as a
// signed char, a letter such as 0xE9 would be negative and its folder would be dropped.
bool HasFolder(const HostEntry& e) { return !e.folder.empty() && static_cast<unsigned char>(e.folder[0]) > 0x20; }
std::string StoredName(const HostEntry& e) { return HasFolder(e) ? e.folder + "/" + e.name : e.name; }

// Whether what an extraction writes of the entry stays a file inside the folder.
bool WritesInside(const HostEntry& e, Written written) {
  // Only the verdict of SafeRelativePath is used; rel is thrown away. With kNames the folder is
  // not looked at, because it takes no part in the path written.
  std::string rel;
  return written == Written::kNothing ||
         SafeRelativePath(written == Written::kPaths ? StoredName(e) : e.name, written == Written::kPaths, &rel);
}
}  // namespace

FileList BuildFileList(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted,
                       Written written) {
  FileList list;
  std::vector<size_t> picked = SelectedEntries(entries, selection, highlighted);
  // The wildcard cannot leave out a single member, so one entry that would land outside sends the
  // whole selection through the loop below, where each name is judged by itself.
  if (selection == kHostAll) {
    bool all_inside = true;
    for (const HostEntry& e : entries) all_inside = all_inside && WritesInside(e, written);
    if (all_inside) {
      list.text = "*.*";
      list.listed = picked;
      return list;
    }
  }
  for (size_t i : picked) {
    std::string quoted;
    // A refused entry is counted and not just dropped: RunDunzip and ZipDelete both report failure
    // when refused is not 0, even if the remaining names were handled.
    if (!WritesInside(entries[i], written) || !dynazip::QuoteListName({entries[i].name, entries[i].folder}, &quoted)) {
      ++list.refused;
      continue;
    }
    if (!list.text.empty()) list.text += ' ';
    list.text += quoted;
    list.listed.push_back(i);
  }
  return list;
}

bool ZipCentralSums(const std::vector<uint8_t>& archive, std::vector<ZipMemberSum>* out) {
  namespace zf = tk::zipformat;
  // Cleared first and filled only on success, so a false return leaves an empty list.
  out->clear();
  const size_t n = archive.size();
  if (n < zf::kEndRecordSize) return false;
  size_t lowest = n > zf::kEndRecordSearchSpan ? n - zf::kEndRecordSearchSpan : 0;
  // The end record may be followed by a comment, so the search runs backwards from the last place
  // it could fit. The decrement happens in the condition: with 100 bytes and a 22-byte record, at
  // starts at 79 and the body first sees 78. The last position tried is lowest itself.
  for (size_t at = n - zf::kEndRecordSize + 1; at-- > lowest;) {
    if (!zf::HasSignature(archive.data() + at, n - at, zf::kEndRecordSignature)) continue;
    zf::EndOfCentralDir end;
    // The signature can also occur by chance, for instance inside the comment, so a record that
    // does not parse only moves the search on.
    if (!zf::ParseEndOfCentralDir(archive.data() + at, n - at, &end)) continue;
    // A ZIP64 archive's end record does not describe its directory: no member is taken for moved.
    const size_t before = std::min(at, zf::kZip64LocatorSize);
    if (zf::IsZip64Archive(archive.data() + at - before, before)) return false;
    size_t p = end.central_dir_offset;
    std::vector<ZipMemberSum> sums;
    for (unsigned i = 0; i < end.entries_total; ++i) {
      zf::CentralFileHeader h;
      // p is compared with n first because n - p is unsigned and would wrap. The offset comes from
      // the file and may point anywhere.
      if (p > n || !zf::ParseCentralFileHeader(archive.data() + p, n - p, &h)) break;
      if (p + zf::CentralRecordLength(h) > n) break;
      ZipMemberSum m;
      m.name.assign(reinterpret_cast<const char*>(archive.data() + p + zf::kCentralHeaderSize), h.name_length);
      m.crc = h.crc32;
      m.size = h.uncompressed_size;
      sums.push_back(m);
      p += zf::CentralRecordLength(h);
    }
    // A broken or cut-off directory left the loop early: if the record promises 3 members and 2
    // were read, this candidate is dropped and the search goes on towards the front. An archive
    // with 0 members passes with an empty list.
    if (sums.size() != end.entries_total) continue;
    *out = std::move(sums);
    return true;
  }
  return false;
}

std::string ExtractedPath(const std::string& destination, const HostEntry& e, bool folders) {
  // For "C:\OUT", folder "A/B" and name "C.TXT" the result is "C:\OUT\A\B\C.TXT" with folders and
  // "C:\OUT\C.TXT" without.
  std::string rel = folders && HasFolder(e) ? e.folder + "\\" + e.name : e.name;
  std::replace(rel.begin(), rel.end(), '/', '\\');
  std::string dest = destination;
  if (dest.empty() || dest.back() != '\\') dest += '\\';
  return dest + rel;
}

std::vector<size_t> MovableEntries(const std::vector<HostEntry>& entries, const std::vector<size_t>& listed,
                                   const std::vector<ZipMemberSum>& sums, const std::string& destination,
                                   bool folders, const std::vector<std::string>& begun,
                                   const std::function<bool(const std::string&, uint32_t*, uint32_t*)>& sum) {
  std::vector<size_t> out;
  for (size_t i : listed) {
    if (i >= entries.size()) continue;
    const std::string stored = StoredName(entries[i]);
    const ZipMemberSum* member = nullptr;
    int found = 0;
    for (const ZipMemberSum& m : sums) {
      // StoredName joins with "/", so archives that store "\" are brought to the same form before
      // comparing.
      std::string name = m.name;
      std::replace(name.begin(), name.end(), '\\', '/');
      if (name == stored) {
        member = &m;
        ++found;
      }
    }
    // With no match there is no sum to compare; with two, nothing tells which member the file on
    // disk came from. Past this line member is set.
    if (found != 1) continue;
    const std::string path = Upper(ExtractedPath(destination, entries[i], folders));
    bool written = false;
    // A file that was there before can match the member by its sums alone, so it must also have
    // been begun by this extraction.
    for (const std::string& b : begun) written = written || Upper(b) == path;
    uint32_t size = 0, crc = 0;
    // The order of the tests matters: sum reads the whole file, so it runs only for files that
    // were begun, and size and crc are meaningful only after it returned true.
    if (written && sum(ExtractedPath(destination, entries[i], folders), &size, &crc) && size == member->size &&
        crc == member->crc)
      out.push_back(i);
  }
  return out;
}

std::string QuotedList(const std::vector<HostEntry>& entries, const std::vector<size_t>& which) {
  std::string text;
  for (size_t i : which) {
    std::string quoted;
    // Entries that cannot be quoted are left out silently, and the text may end up empty.
    // DeleteWithDzip takes an empty list as nothing to do.
    if (i >= entries.size() || !dynazip::QuoteListName({entries[i].name, entries[i].folder}, &quoted)) continue;
    if (!text.empty()) text += ' ';
    text += quoted;
  }
  return text;
}

// KVExtract empties the folder returned here before it extracts. The fixed last part is therefore
// essential: without it the temporary folder itself would be emptied. Modes other than scan and
// check-out share "$LB$".
std::string ExtractFolder(const std::string& temppath, uint32_t mode) {
  std::string f = temppath;
  if (f.empty() || f.back() != '\\') f += '\\';
  switch (mode) {
    case kExtractScan: return f + "$SCAN$";
    case kExtractCheckOut: return f + "$CHECK$";
    default: return f + "$LB$";
  }
}

bool PatchPif(std::vector<uint8_t>* pif, const std::string& title, const std::string& program, uint8_t flag) {
  // Using >= keeps room for a closing zero: at most 29 characters of title and 62 of program path.
  // Both are tested before the first change, which is what leaves the copy untouched on failure.
  if (title.size() >= kPifTitleField || program.size() >= kPifProgramField) return false;
  if (pif->size() < kPifFlagOffset + 1) pif->resize(kPifFlagOffset + 1, 0);
  // Each field is cleared before copying, so a shorter text leaves no tail of the previous one.
  // The program field covers bytes 36 to 98, and the flag follows directly at 99.
  std::fill(pif->begin() + kPifTitleOffset, pif->begin() + kPifTitleOffset + kPifTitleField, uint8_t(0));
  std::memcpy(pif->data() + kPifTitleOffset, title.data(), title.size());
  std::fill(pif->begin() + kPifProgramOffset, pif->begin() + kPifProgramOffset + kPifProgramField, uint8_t(0));
  std::memcpy(pif->data() + kPifProgramOffset, program.data(), program.size());
  (*pif)[kPifFlagOffset] = flag;
  return true;
}

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this file. The group name occurs in both texts and
// must stay the same in both.
const char kDeleteCheckOutGroup[] = "[deletegroup(LB CheckOut)]";
const char kCheckOutGroup[] = "LB CheckOut";

bool CreateGroupCommand(const std::string& group, int show, std::string* out) {
  // The name goes into the command without quotes, so commas and parentheses are refused as well.
  // "LB CheckOut" with show 1 gives "[creategroup( LB CheckOut,1 )]".
  if (group.empty() || HasControlOr(group, "[](),\"")) return false;
  *out = "[creategroup( " + group + "," + std::to_string(show) + " )]";
  return true;
}

bool AddItemCommand(const std::string& path, const std::string& name, std::string* out) {
  // Both values stand in quotes here, so commas and parentheses may pass; only quotes, square
  // brackets and control characters are refused.
  if (HasControlOr(path, "\"[]") || HasControlOr(name, "\"[]")) return false;
  *out = "[AddItem(\"" + path + "\", \"" + name + "\" )]";
  return true;
}

bool NamesCheckOutGroup(const std::string& reply) {
  // The length test comes first: compare throws when its start position lies beyond the end of the
  // string, as it would for an empty reply.
  return reply.size() > 11 && reply.compare(1, 11, kCheckOutGroup) == 0;
}

bool GetsCheckOutItem(const std::string& name) {
  if (!IsPlainName(name)) return false;
  // The first dot counts, not the last as in DetectArchiveType: "A.DLL" gets no item, but
  // "A.DLL.TXT" has the extension "DLL.TXT" and gets one.
  size_t dot = name.find('.');
  if (dot == std::string::npos) return true;
  std::string ext = Upper(name.substr(dot + 1));
  return ext != "DLL" && ext != "BIN";
}

bool AllPlainMembers(const std::vector<HostEntry>& entries) {
  for (const HostEntry& e : entries)
    if (!IsPlainPath(HasFolder(e) ? e.folder + "\\" + e.name : e.name)) return false;
  return true;
}

bool SendToParameters(const std::string& short_work_folder, const std::string& name, std::string* out) {
  if (!IsPlainName(name) || HasControlOr(name, "\"")) return false;
  std::string p = short_work_folder;
  if (p.empty() || p.back() != '\\') p += '\\';
  p += name;
  *out = p.find(' ') == std::string::npos ? p : "\"" + p + "\"";
  return true;
}

bool LhaCheckOutCommand(const std::string& windows_folder, const std::string& archive,
                        const std::string& checkout_folder, std::string* out) {
  if (archive.empty() || checkout_folder.empty() || HasControlOr(archive, " \"") ||
      HasControlOr(checkout_folder, " \""))
    return false;
  *out = windows_folder + "\\LBRUN32.PIF " + " e " + archive + " " + checkout_folder + "\\" + " *.*";
  return true;
}

namespace {

// A report character, or a blank outside the report.
char At(const std::string& r, long i) { return i >= 0 && size_t(i) < r.size() ? r[size_t(i)] : ' '; }

// Clipped at both ends: positions beyond the line are not written, and positions outside the
// report give blanks. A row cut off at either end of the report therefore still fills its columns.
void Put(std::string* line, size_t at, const std::string& r, long from, size_t count) {
  for (size_t k = 0; k < count && at + k < line->size(); ++k) (*line)[at + k] = At(r, from + long(k));
}

// Overwrites and does not erase, so the text behind the range keeps its column. The end is
// exclusive.
void Blank(std::string* s, size_t from, size_t to) {
  for (size_t i = from; i < to && i < s->size(); ++i) (*s)[i] = ' ';
}

}  // namespace

bool ReformatScanReport(const std::string& r, std::string* out) {
  size_t integrity = r.find("Integrity");
  if (integrity == std::string::npos) return false;
  const size_t summary_at = r.find("Processing completed successfully");
  size_t head_end;
  size_t mirrane = r.find("Mirrane Software", integrity);
  if (mirrane != std::string::npos) {
    head_end = mirrane + 16;
  } else {
    // Without the vendor line the head runs to the table, or to the summary.
    head_end = std::min(r.find("----------", integrity), summary_at);
    if (head_end == std::string::npos) head_end = r.size();
  }
  std::string o = r.substr(integrity, head_end - integrity);

  size_t dashes = r.find("----------", integrity);
  if (dashes != std::string::npos) {
    size_t crlf = r.find("\r\n", dashes);
    size_t start = crlf == std::string::npos ? r.size() : crlf + 2;
    o += "\r\n" + std::string(86, ' ') + "File" + std::string(6, ' ') + "Update" + std::string(5, ' ') + "Update\r\n";
    o += " Status:" + std::string(5, ' ') + "Type:" + std::string(5, ' ') + "File name:" + std::string(53, ' ') +
         "Size:" + std::string(5, ' ') + "Date:" + std::string(6, ' ') + "Time: \r\n";
    o += std::string(11, '-') + " " + std::string(8, '-') + "  " + std::string(61, '-') + " " + std::string(10, '-') +
         " " + std::string(11, '-') + " " + std::string(7, '-') + "\r\n";
    size_t file = r.find("File    ", start);
    // In a row "File    " stands 12 characters in, so a hit at start + 12 means the rows begin at
    // once. Otherwise the text before the row is copied: with start 200 and a hit at 290,
    // characters 200 to 277 go out and the rows start at 278.
    if (file != std::string::npos && file != start + 12) {
      size_t to = file >= 12 ? file - 12 : 0;
      if (to > start) o += r.substr(start, to - start);
      start = to;
    }
    // One pass per extension, so the rows come out grouped by type and not in the report's order.
    for (const char* word : {" EXE ", " DLL ", " COM ", " BIN "}) {
      // A row is read up to 45 characters past the hit, so the next search starts at 46 and cannot
      // match inside the columns just copied.
      for (size_t at = r.find(word, start); at != std::string::npos; at = r.find(word, at + 46)) {
        const long p = long(at);
        // 115 columns and the line end. The extension's leading blank, at p, is the anchor: type
        // and status lie before it, size, date and time after it.
        std::string line(117, ' ');
        Put(&line, 0, r, p - 30, 20);
        Put(&line, 20, r, p - 10, 2);
        std::string name;
        // The name is the 8 characters before the extension, padded with blanks: "EDIT    "
        // followed by " COM " becomes "EDIT.COM".
        for (long k = p - 8; k < p; ++k) {
          char c = At(r, k);
          if (c == ' ') break;
          name += c;
        }
        name += '.';
        name += std::string(word + 1, 3);
        for (size_t k = 0; k < name.size() && 22 + k < 84; ++k) line[22 + k] = name[k];
        Put(&line, 84, r, p + 15, 28);
        Put(&line, 112, r, p + 43, 2);
        Put(&line, 114, r, p + 45, 1);
        line[115] = '\r';
        line[116] = '\n';
        o += line;
      }
    }
  }

  if (summary_at != std::string::npos) {
    size_t read = r.find("read and checked", summary_at);
    size_t end = read == std::string::npos ? r.size() : read + 16;
    std::string s = r.substr(summary_at, end - summary_at);
    size_t on = s.find(" on disk");
    size_t checked = on == std::string::npos ? std::string::npos : s.find("directories checked)", on);
    // 20 is the length of "directories checked)", so the closing parenthesis is blanked too.
    if (checked != std::string::npos) Blank(&s, on, checked + 20);
    for (const char* gone : {"-   System sectors:", "-   Boot:      NA", "-   Partition: NA"})
      for (size_t at = s.find(gone); at != std::string::npos; at = s.find(gone, at + 1))
        Blank(&s, at, at + std::strlen(gone));
    o += s;
  }
  *out = o;
  return true;
}

}  // namespace tk::viewer::link
