// convert_rules.cpp -- conversion plans, their two phases' command lines, the proof of a
// converted ZIP, and the virus scanner's command lines.
#include "manager/operations/core/convert_rules.h"

#include <cctype>
#include <map>

#include "engines/common/zipformat/zip_records.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"
#include "shared/wildcard.h"
#include "viewer/modules/lzh/lzh_format.h"

namespace mgr {
namespace {

using namespace tk::zipformat;

using rules::On;
using rules::Program;
using rules::WorkSlash;
using rules::Line;
using rules::SameNoCase;

// Builds the command lines for archive conversions and virus scans, and checks from bytes in
// memory what a conversion carried over. A plan gives the source and target kinds; one builder
// then unpacks the source into a temporary folder, and a second packs that folder's files into the
// new archive. For the proof, ReadZipMembers lists a ZIP's directory, and MissingAfterConversion
// compares two such lists. The builders return text and run nothing: a zip or unzip engine gets
// its arguments parted by "|", an outside program gets them parted by blanks. No state is kept
// between calls, so the order of the phases rests with the caller.
BuiltCommand Engine(Backend b, std::string text, bool quiet) {
  BuiltCommand r;
  r.backend = b;
  r.text = std::move(text);
  if (quiet) r.text += "|-q";
  return r;
}
// An outside program gets no "-q": the answer of QuietFor becomes the background field here, where
// Engine puts it into the text. The backend keeps its default.
BuiltCommand Runner(std::string text, bool background) {
  BuiltCommand r;
  r.text = std::move(text);
  r.background = background;
  return r;
}

// A stored name with "/" for every "\\": the two separators name the same folder.
std::string Slashed(std::string name) {
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  return name;
}

// Strips blanks and nothing else, so a tab stays. A text of blanks alone gives "", which the
// scanner functions below read as none set up.
std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

// Expects a bare file name: with a folder in front neither comparison matches.
bool IsConvertProof(const std::string& file_name) {
  return SameNoCase(file_name, kConvertProofArchive) || SameNoCase(file_name, kConvertProofArj);
}

// *plan is written on success alone; after false the caller's plan is as it was.
bool ConvertPlanFor(int command, ConvertPlan* plan) {
  ConvertPlan p;
  switch (command) {
    case 983: p = {ArchiveKind::kZip, ArchiveKind::kArj, false, "ARJ"}; break;
    case 984: p = {ArchiveKind::kArj, ArchiveKind::kZip, false, "ZIP"}; break;
    case 985: p = {ArchiveKind::kArc, ArchiveKind::kArj, false, "ARJ"}; break;
    case 986: p = {ArchiveKind::kArc, ArchiveKind::kZip, false, "ZIP"}; break;
    case 987: p = {ArchiveKind::kLzh, ArchiveKind::kArj, false, "ARJ"}; break;
    case 988: p = {ArchiveKind::kLzh, ArchiveKind::kZip, false, "ZIP"}; break;
    // Source and target are the same kind here, so ConvertedArchivePath turns "A.ZIP" into "A.ZIP"
    // again, the source's own path.
    case 1016: p = {ArchiveKind::kZip, ArchiveKind::kZip, true, "ZIP"}; break;
    default: return false;
  }
  *plan = p;
  return true;
}

ArchiveKind KindByName(const std::string& name) {
  const char* n = name.c_str();
  if (MatchWildcard(n, "*.ZIP") || MatchWildcard(n, "*.EXE")) return ArchiveKind::kZip;
  if (MatchWildcard(n, "*.ARJ")) return ArchiveKind::kArj;
  if (MatchWildcard(n, "*.ARC")) return ArchiveKind::kArc;
  if (MatchWildcard(n, "*.LZH")) return ArchiveKind::kLzh;
  return ArchiveKind::kUnknown;
}

bool IsExeName(const std::string& name) { return MatchWildcard(name.c_str(), "*.EXE") != 0; }

// Each test looks at size before it reads, so a short or empty buffer gives kUnknown. The LZH test
// must stay ahead of the ARC test: an LZH header with length byte 0x1A and a checksum byte below
// 0x20 would otherwise pass for ARC.
ArchiveKind KindBySignature(const uint8_t* head, size_t size) {
  if (size >= 2 && head[0] == 0x60 && head[1] == 0xEA) return ArchiveKind::kArj;
  // "-lh0-" and its kin stand behind the header's length and checksum bytes.
  if (size >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-') return ArchiveKind::kLzh;
  // A marker byte, then the method (0 closes an archive, the methods run to the low teens).
  if (size >= 2 && head[0] == 0x1A && head[1] < 0x20) return ArchiveKind::kArc;
  return ArchiveKind::kUnknown;
}

const char* KindText(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kZip: return "ZIP";
    case ArchiveKind::kArj: return "ARJ";
    case ArchiveKind::kArc: return "ARC";
    case ArchiveKind::kLzh: return "LZH";
    // With no default in this switch, a compiler that checks enum switches can report a kind added
    // later. kUnknown leaves by the empty text below.
    case ArchiveKind::kUnknown: break;
  }
  return "";
}

std::string ConvertedArchivePath(const std::string& source_path, const char* extension) {
  size_t slash = source_path.find_last_of("\\/:");
  // A dot in front of the last separator belongs to a folder: "C:\V1.0\FILE" has its dot at 5 and
  // its last separator at 7, so it becomes "C:\V1.0\FILE.ZIP".
  size_t dot = source_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source_path + "." + extension;
  // dot + 1 keeps the dot itself, and just the last extension goes: "B.TAR.LZH" becomes
  // "B.TAR.ZIP".
  return source_path.substr(0, dot + 1) + extension;
}

// ---- Phase 1.

BuiltCommand ConvertExtractZip(const CommandContext& c, const std::string& dir, const std::string& name,
                               const std::string& temp, bool engine, const std::string* password, bool keep_paths) {
  const uint32_t f = c.flags;
  const std::string source = dir + "\\" + name;
  // The password is written into the PKUNZIP line alone, so it rules the engine out. This has to
  // happen before the Line is made, because the separators, the switches and the return below all
  // follow this flag.
  if (password) engine = false;
  Line l(engine, "");
  if (password)
    l.text() = Program(c, "pkunzip") + " " + source + " -s" + *password + " " + temp + "\\";
  else if (engine)
    l.text() = source + "| " + temp + "\\| -o";
  else
    l.text() = Program(c, "pkunzip") + " " + source + " " + temp + "\\ -o";
  l.AddIf(keep_paths, " -d");
  // An old PKZIP setting drops this group of switches for the outside program; the engine gets
  // them regardless.
  if (!c.pkzip_is_old || engine)
    for (const std::string& t : Pkware2Group(f)) l.Add(t);
  if (engine) return Engine(Backend::kUnzipEngine, l.text(), QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
  return Runner(l.text(), QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

// E leaves the stored folders out and -jyo overwrites without asking, so of two members with the
// same base name one would replace the other. NamesakesWithoutFolders can name such members
// beforehand.
BuiltCommand ConvertExtractArj(const CommandContext& c, const std::string& dir, const std::string& name,
                               const std::string& temp, const std::string* password) {
  std::string t = Program(c, "ARJ") + " E " + dir + "\\" + name;
  if (password) t += " -g" + *password;
  t += " " + temp + "\\ -jyo";
  return Runner(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

// The settings' flags add no switch here or for LZH; they reach QuietFor and nothing else.
BuiltCommand ConvertExtractArc(const CommandContext& c, const std::string& program, const std::string& dir,
                               const std::string& name, const std::string& temp) {
  return Runner(program + " " + dir + "\\" + name + " " + temp + "\\",
                QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

BuiltCommand ConvertExtractLzh(const CommandContext& c, const std::string& program, const std::string& dir,
                               const std::string& name, const std::string& temp) {
  return Runner(program + " e " + dir + "\\" + name + " " + temp + "\\",
                QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

// ---- Phase 2.

BuiltCommand ConvertMoveToArj(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  // No file names follow the archive, so ARJ takes what lies in the current directory, and M
  // deletes the files it has packed. Run from another folder, this would move the wrong files.
  std::string t = Program(c, "ARJ") + " M -e " + archive;
  if (password) t += " -g" + *password;
  t += ArjMethodSwitches(f);
  if (On(f, kSwIncAnyFileAttrib)) t += " -a";
  if (On(f, kSwMultiVolume)) t += " -va";
  if (On(f, kSwStoreVolumeLabel)) t += " -$";
  t += ArjDateSwitch(f);
  t += " -w" + WorkSlash(c);
  return Runner(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

BuiltCommand ConvertMoveToZip(const CommandContext& c, const std::string& archive, bool engine, bool keep_paths) {
  const uint32_t f = c.flags;
  // The folders' switches stand before the names, one letter each: the zip engine scans a
  // name as it meets it and reads one letter of an option.
  Line l(engine, engine ? std::string(keep_paths ? " -r| -p|" : "") + " -m |" + archive + "| *.*"
                        : Program(c, "pkzip") + (keep_paths ? " -r -p" : "") + " -m " + archive + " *.*");
  if (!c.pkzip_is_old || engine)
    for (const std::string& s : Pkzip2AddSwitches(f, false)) l.Add(s);
  l.AddIf(On(f, kSwIncAnyFileAttrib), " -w");
  // keep_paths has already put -r and -p in front, so the recurse setting must not ask for them a
  // second time.
  l.AddIf(On(f, kSwRecurseSubdirs) && !keep_paths, " -rp");
  // The two date switches contradict each other. With both settings on, or both off, neither is
  // passed.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  l.AddIf(keep && !newest, " -k");
  l.AddIf(!keep && newest, " -o");
  l.AddIf(On(f, kSwStoreVolumeLabel), " -$");
  l.AddIf(!On(f, kSwMultiVolume), " -b" + WorkSlash(c));
  if (engine) return Engine(Backend::kZipEngine, l.text(), QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
  return Runner(l.text(), QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

// ---- The proof.

bool ReadZipMembers(const uint8_t* data, size_t size, std::vector<ZipMemberSum>* out) {
  // After a false return the list may hold the members read before the damage, so it must not be
  // used then.
  out->clear();
  if (size < kEndRecordSize) return false;
  size_t lowest = size > kEndRecordSearchSpan ? size - kEndRecordSearchSpan : 0;
  // One too high on purpose, as the loop lowers it before the first use: with a 22-byte end record
  // and 100 bytes of data it starts at 79 and the first try is at 78. The test comes before the
  // decrement, so the unsigned index can reach 0 without wrapping inside the loop.
  size_t end_at = size - kEndRecordSize + 1;
  EndOfCentralDir end;
  bool found = false;
  while (end_at-- > lowest) {
    if (ParseEndOfCentralDir(data + end_at, size - end_at, &end)) {
      found = true;
      break;
    }
  }
  // found is tested first because end_at is meaningless after a failed search. The size test keeps
  // the subtraction below from wrapping.
  if (!found || end.central_dir_size > end_at) return false;
  // A self-extractor's offsets may count from the ZIP data, not from the file: the directory
  // is taken to end where the end record begins.
  size_t at = end_at - end.central_dir_size;
  for (uint32_t i = 0; i < end.entries_total; ++i) {
    CentralFileHeader h;
    if (!ParseCentralFileHeader(data + at, end_at - at, &h)) return false;
    // Must come before at moves on: at then never passes end_at, and end_at - at cannot wrap in
    // the next round.
    if (CentralRecordLength(h) > end_at - at) return false;
    ZipMemberSum m;
    m.name.assign(reinterpret_cast<const char*>(data + at + kCentralHeaderSize), h.name_length);
    m.crc = h.crc32;
    m.size = h.uncompressed_size;
    m.folder = !m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\');
    out->push_back(m);
    at += CentralRecordLength(h);
  }
  return true;
}

std::vector<std::string> MissingAfterConversion(const std::vector<ZipMemberSum>& source,
                                                const std::vector<ZipMemberSum>& converted) {
  std::vector<std::string> missing;
  for (const ZipMemberSum& s : source) {
    if (s.folder) continue;
    bool carried = false;
    // CRC and length are compared first, so names are copied and slashed just for members with
    // equal contents. A match is not used up: one converted member can answer for two identical
    // source members.
    for (const ZipMemberSum& n : converted)
      if (!n.folder && n.crc == s.crc && n.size == s.size && SameNoCase(Slashed(n.name), Slashed(s.name))) {
        carried = true;
        break;
      }
    if (!carried) missing.push_back(s.name);
  }
  return missing;
}

// Works in two passes, since a name's first bearer is known to clash only after the rest are
// counted. "A\READ.ME", "B\read.me" and "C\X" count READ.ME twice and X once, and the first two
// come back with their full names.
std::vector<std::string> NamesakesWithoutFolders(const std::vector<std::string>& names) {
  std::map<std::string, int> count;
  std::vector<std::string> keys;
  for (const std::string& n : names) {
    std::string key = MemberBaseName(n);
    // toupper is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Empty keys are kept too, so that keys[i] still belongs to names[i] in the second pass.
    keys.push_back(key);
    if (!key.empty()) ++count[key];
  }
  std::vector<std::string> lost;
  for (size_t i = 0; i < names.size(); ++i)
    if (!keys[i].empty() && count[keys[i]] > 1) lost.push_back(names[i]);
  return lost;
}

bool ReadLzhNames(const uint8_t* data, size_t size, std::vector<std::string>* out) {
  tk::viewer::MemoryFile file(data, size);
  std::vector<tk::viewer::lzh::LzhMember> members;
  // A failed read leaves out untouched. On success the names are added behind whatever out already
  // holds.
  if (tk::viewer::lzh::ReadLzhHeaders(file, 0, &members) != 0) return false;
  for (const tk::viewer::lzh::LzhMember& m : members) {
    std::string name = m.folder.empty() ? m.name : m.name.empty() ? m.folder : m.folder + "\\" + m.name;
    // The ending "\" leaves no last part, which is how NamesakesWithoutFolders knows to pass a
    // folder entry by.
    if (m.is_folder) name += '\\';
    out->push_back(name);
  }
  return true;
}

// ---- Virus scans.

bool ScannerConfigured(const std::string& scanner) {
  std::string s = Trimmed(scanner);
  return !s.empty() && !SameNoCase(s, "None");
}

std::string ScannerProgram(const std::string& scanner, bool (*exists)(const std::string&)) {
  std::string s = Trimmed(scanner);
  // The whole text is tried before it is cut, since a path may itself contain blanks. exists may
  // be null; the text is then cut at once.
  if (s.empty() || (exists && exists(s))) return s;
  if (s[0] == '"') {
    size_t close = s.find('"', 1);
    // The length is close - 1 because the copy starts at 1: in "A B.EXE" /S the closing quote is
    // at 8, which gives the 7 characters A B.EXE. Without a closing quote the rest is taken.
    return s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return s.substr(0, s.find(' '));
}

bool IsWindowsScanner(const std::string& win_env) { return !win_env.empty() && (win_env[0] == 'T' || win_env[0] == 't'); }

std::string DirectoryScanLine(const std::string& scanner, const std::string& dir) {
  std::string d = dir;
  // Keeps the separator from doubling: "C:\" and "C:" both give "C:\*.*".
  if (!d.empty() && d.back() == '\\') d.pop_back();
  return scanner + " " + d + "\\*.*";
}

std::string DriveScanLine(const std::string& scanner, char letter) { return scanner + " " + letter + ":"; }

BuiltCommand ScanExtractZip(const CommandContext& c, const std::string& archive, bool engine,
                            const std::string* password) {
  const uint32_t f = c.flags;
  // As in ConvertExtractZip, a password forces the outside program, and the flag must be settled
  // before the Line is made.
  if (password) engine = false;
  Line l(engine, "");
  // Every member in its folder: a namesake elsewhere must not take its place unscanned.
  if (engine)
    l.text() = archive + "| -o| -d";
  else
    l.text() = Program(c, "pkunzip") + " " + archive + " -o -d" + (password ? " -s" + *password : "");
  if (!c.pkzip_is_old || engine)
    for (const std::string& t : Pkware2Group(f)) l.Add(t);
  if (engine) return Engine(Backend::kUnzipEngine, l.text(), QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
  return Runner(l.text(), QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

BuiltCommand ScanExtractArj(const CommandContext& c, const std::string& archive, const std::string* password) {
  // X restores the stored folders, unlike the E of ConvertExtractArj, so namesakes in different
  // folders are both there for the scanner.
  std::string t = Program(c, "ARJ") + " X " + archive + (password ? " -g" + *password : "") + " -jyo";
  return Runner(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

}  // namespace mgr
