// express_rules.cpp -- Express names, paths, commands and the move's proof.
#include "manager/operations/core/express_rules.h"

#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"
#include "shared/wildcard.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;
// The ZIP builders name the list file with "@"; the ARJ ones put "!" before the same path.
std::string ListToken(const CommandContext& c) { return "@" + ListFilePath(c.work_dir); }

// A colon counts as a separator too, so "C:A.ZIP" gives "A.ZIP"; a path that ends in a separator
// gives an empty name.
std::string BaseName(const std::string& path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}
bool Matches(const std::string& path, const char* mask) { return MatchWildcard(BaseName(path).c_str(), mask) != 0; }

// Tokens behind "|" for an engine, side by side for a DOS program.
void Add(std::string* t, bool engine, const std::string& token) { *t += (engine ? "|" : "") + token; }

// Engine commands pass false for background, because their quiet state travels in the text as
// "-q"; runner commands pass the result of QuietFor instead.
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

// Only the .EXE kind consults exe_holds_zip, and kExe itself is never returned, so a caller has
// just ZIP, ARJ or a refusal to handle.
ExpressKind ExpressArchiveKind(const std::string& path, bool exe_holds_zip) {
  ExpressKind k = ExpressKindOfName(path);
  if (k == ExpressKind::kExe) return exe_holds_zip ? ExpressKind::kZip : ExpressKind::kNone;
  return k;
}

bool IsArjFamilyName(const std::string& path) { return Matches(path, "*.A??"); }

ExpressPathResult ExpressNewArchivePath(const std::string& folder, const std::string& name, bool arj,
                                        std::string* path) {
  // Refusing an empty folder here also guarantees that p.back() below has a character to read.
  if (name.empty() || folder.empty()) return ExpressPathResult::kBadName;
  std::string n = name;
  // Any dot stops the extension from being added: "DATA" becomes "DATA.ZIP", while "DATA.1" stays
  // as typed and is refused by the mask test below.
  if (n.find('.') == std::string::npos) n += arj ? ".ARJ" : ".ZIP";
  std::string p = folder;
  if (p.back() != '\\') p += '\\';
  p += n;
  if (p.size() > 259) return ExpressPathResult::kTooLong;
  if (!Matches(p, "*.ARJ") && !Matches(p, "*.ZIP")) return ExpressPathResult::kBadName;
  *path = p;
  // *path is written on this way out alone; after a refusal the caller's string is unchanged.
  return ExpressPathResult::kOk;
}

bool ExpressAddListName(const std::string& entry, bool short_names, bool full_paths, const std::string& directory,
                        std::string* name) {
  return SelectionListName(entry, true, short_names, full_paths, directory, name);
}

// ---- Express add.

bool ExpressAddUsesEngine(uint32_t flags, bool arj) {
  // ZIP adds leave the engine as soon as the password switch is on, even before a password is
  // known.
  return !arj && !ZipUsesOutsideProgram(flags) && !On(flags, kSwPassword);
}

BuiltCommand ExpressAddZip(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  // A password handed in rules out the engine even when the switch is off. With the switch on and
  // no password, the PKZIP line is built without " -s".
  const bool engine = ExpressAddUsesEngine(f, false) && !password;
  std::string sw = "-a";
  // An old PKZIP is not sent this group; the engine gets it whatever pkzip_is_old says. The
  // switches below go to both.
  if (engine || !c.pkzip_is_old)
    for (const std::string& s : Pkzip2AddSwitches(f, false)) Add(&sw, engine, s);
  if (On(f, kSwIncAnyFileAttrib)) Add(&sw, engine, " -w");
  if (On(f, kSwRecurseSubdirs)) Add(&sw, engine, " -rp");
  if (On(f, kSwStoreFullPaths)) Add(&sw, engine, " -P");
  if (On(f, kSwKeepOrigArcDate)) Add(&sw, engine, " -k");
  if (On(f, kSwStoreVolumeLabel)) Add(&sw, engine, " -$");
  // The work directory is left out for a multi-volume add, unlike in ExpressDeleteZip, which sends
  // it regardless.
  if (!On(f, kSwMultiVolume)) Add(&sw, engine, " -b" + WorkSlash(c));
  const std::string list = ListToken(c);
  if (engine) {
    // Add has already put "|" between the switches, so a sw of "-a| -rp" gives "C:\A.ZIP| -a| -rp|
    // @" and the list path. The engine text has the archive first, the DOS line below the switches
    // first.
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
  // Unlike the add, this choice ignores the password switch: only a password really given moves
  // the extraction to PKUNZIP.
  const bool engine = ExpressExtractUsesEngine(f, password != nullptr);
  std::string o;
  if (On(f, kSwOverwriteExisting)) Add(&o, engine, " -o");
  if (On(f, kSwRestoreSubdirs)) Add(&o, engine, " -d");
  // At most one sort order is sent. With both by-name and by-size set, the chain stops at " -en"
  // and the size is ignored.
  if (On(f, kSwExtractByName)) Add(&o, engine, " -en");
  else if (On(f, kSwExtractByExtender)) Add(&o, engine, " -ee");
  else if (On(f, kSwExtractBySize)) Add(&o, engine, " -es");
  else if (On(f, kSwExtractByDate)) Add(&o, engine, " -ed");
  // The reverse order and the PKWARE group are withheld from an old PKUNZIP; the sort order itself
  // is still sent.
  if (engine || !c.pkzip_is_old) {
    if (On(f, kSwExtractReverse)) Add(&o, engine, " -er");
    for (const std::string& g : Pkware2Group(f)) Add(&o, engine, g);
  }
  if (On(f, kSwExtractOnlyNewer)) Add(&o, engine, " -n");
  if (On(f, kSwExtractVolumeLabel)) Add(&o, engine, " -$");
  const std::string list = ListToken(c);
  const bool quiet = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  if (engine) {
    // o is empty or begins with its own "|", so " -o" and " -d" give "| -o| -d| C:\A.ZIP| C:\OUT\|
    // @" and the list path. The "\" added to target marks that token as a folder:
    // WithExtractionFolder then finds a folder named and adds no other.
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
  // The command letter alone decides about folders here: X when they are restored, E when not. No
  // separate switch follows for it.
  std::string t = Program(c, On(f, kSwRestoreSubdirs) ? "ARJ X " : "ARJ E ") + archive + " !" +
                  ListFilePath(c.work_dir) + " " + target + "\\";
  if (On(f, kSwOverwriteExisting)) t += " -jyo";
  if (On(f, kSwExtractOnlyNewer)) t += " -f";
  if (On(f, kSwExtractVolumeLabel)) t += " -$";
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -p -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
}

// ---- Express delete.

bool ExpressDeleteUsesEngine(uint32_t flags) { return !ZipUsesOutsideProgram(flags) && !On(flags, kSwPassword); }

BuiltCommand ExpressDeleteZip(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  // The same double test as in ExpressAddZip: either the switch or a password given sends the
  // delete to PKZIP.
  const bool engine = ExpressDeleteUsesEngine(f) && !password;
  std::string tokens;
  if (engine || !c.pkzip_is_old) {
    // These four work in reverse: the token goes out when the option is off, so a clear
    // kSwUse32BitIns sends " -3". The slow-copy token below follows its option directly.
    if (!On(f, kSwZipDpmi)) Add(&tokens, engine, " -)");
    if (!On(f, kSwZipCompatibility)) Add(&tokens, engine, " -=");
    if (!On(f, kSwNetDetect)) Add(&tokens, engine, " -~");
    if (!On(f, kSwUse32BitIns)) Add(&tokens, engine, " -3");
    Add(&tokens, engine, " -+");
    Add(&tokens, engine, " --");
    if (On(f, kSwSlowMemCopy)) Add(&tokens, engine, " -(");
  }
  // The two date options cancel each other: with both set, neither " -k" nor " -o" is sent.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  if (keep && !newest) Add(&tokens, engine, " -k");
  if (newest && !keep) Add(&tokens, engine, " -o");
  Add(&tokens, engine, " -b" + WorkSlash(c));
  const std::string list = ListToken(c);
  if (engine) {
    // tokens begins with its own "|", so a blank token stands between the archive and the first
    // switch.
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
  // No "-r" or "-e", and "-p": a listed name is the one member of that whole name.
  std::string t = Program(c, "ARJ D ") + archive + " !" + ListFilePath(c.work_dir);
  t += ArjDateSwitch(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  t += " -p -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Built(Backend::kRunner, t, QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

// ---- The move's proof.

bool MovedFileIsArchived(const std::string& path, uint32_t crc, uint32_t size,
                         const std::vector<HeldMember>& members, bool trust_encrypted) {
  for (const HeldMember& m : members) {
    // An empty name would match the end of every path, so it is skipped. Skipping names longer
    // than the path keeps the subtraction for start from wrapping round.
    if (m.name.empty() || m.name.size() > path.size() || m.crc != crc || m.size != size) continue;
    // Stricter than SafelyHeld: an unencrypted member whose data was not tested proves nothing
    // here, even with the right CRC and length.
    if (!(m.tested || (m.encrypted && trust_encrypted))) continue;
    const size_t start = path.size() - m.name.size();
    // For "C:\SRC\DOC\A.TXT" the member "DOC\A.TXT" starts at 7, just behind a "\", and is
    // compared. "C\A.TXT" would start at 9, behind the "O", and is skipped although its letters
    // agree. A start of 0 means the whole path is the name.
    if (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') continue;
    bool same = true;
    for (size_t i = 0; i < m.name.size() && same; ++i) same = Fold(path[start + i]) == Fold(m.name[i]);
    if (same) return true;
  }
  // An empty member list also ends here, so an archive that yielded no members gives no leave to
  // delete a source.
  return false;
}

}  // namespace mgr
