// command_rules.cpp -- engine texts, DOS lines, quiet rules and list-file names.
#include "manager/operations/core/command_rules.h"

#include "engines/common/core/cmdtext.h"
#include "manager/core/list_lines.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"
#include "shared/wildcard.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;
using rules::Line;

// The quiet switch goes into the text itself and background stays false. By default it becomes a
// token of its own, "|-q"; with glued_quiet it joins the last token as " -q", as the delete text
// needs.
BuiltCommand Engine(Backend b, std::string text, bool quiet, bool glued_quiet = false) {
  BuiltCommand r;
  r.backend = b;
  r.text = std::move(text);
  if (quiet) r.text += glued_quiet ? " -q" : "|-q";
  return r;
}
// Leaves backend at its kRunner default. A quiet DOS command is expressed only through background,
// never by a switch in its text; RunnerLine is where a background flag becomes " -B".
BuiltCommand Runner(std::string text, bool background) {
  BuiltCommand r;
  r.text = std::move(text);
  r.background = background;
  return r;
}

}  // namespace

// Multi-volume work alone is enough to leave the engines, even when the PKZIP switch is off.
bool ZipUsesOutsideProgram(uint32_t flags) { return On(flags, kSwUsePkzip) || On(flags, kSwMultiVolume); }

// view_progress overrules every rule. With it off, the overwrite switch on and a single volume,
// the first three rules all say quiet; turn multi-volume on and only kProgressOnly still does.
bool QuietFor(QuietRule rule, bool view_progress, uint32_t flags) {
  bool single = !On(flags, kSwMultiVolume);
  switch (rule) {
    case QuietRule::kOverwriteAndSingleVolume: return !view_progress && single && On(flags, kSwOverwriteExisting);
    case QuietRule::kSingleVolume: return !view_progress && single;
    case QuietRule::kProgressOnly: return !view_progress;
    case QuietRule::kNever: return false;
  }
  // Reached only by a value outside the enumerators, which then counts as not quiet.
  return false;
}

// The first two switches are sent when their flag is clear, so flags of 0 give all four tokens and
// both flags set leave " -+" and " --". Each token brings its own leading blank, so TestZip can
// append them straight to a DOS line.
std::vector<std::string> Pkware2Group(uint32_t flags) {
  std::vector<std::string> g;
  if (!On(flags, kSwZipDpmi)) g.push_back(" -)");
  if (!On(flags, kSwUse32BitIns)) g.push_back(" -3");
  g.push_back(" -+");
  g.push_back(" --");
  return g;
}

// AddZipFiles holds its own run of these switches, where " -+" and " --" depend on the EMS and XMS
// flags. A change here does not reach it.
std::vector<std::string> Pkzip2AddSwitches(uint32_t f, bool with_volume_label) {
  std::vector<std::string> t;
  if (On(f, kSwMaximumCompression)) t.push_back(" -ex");
  else if (On(f, kSwFasterCompression)) t.push_back(" -en");
  else if (On(f, kSwFastestCompression)) t.push_back(" -es");
  // Stands outside the chain above, so " -e0" can follow a compression level: maximum and none
  // together give " -ex -e0".
  if (On(f, kSwNoCompression)) t.push_back(" -e0");
  if (On(f, kSwMultiVolume)) t.push_back(" -&");
  if (with_volume_label && On(f, kSwStoreVolumeLabel)) t.push_back(" -$");
  if (!On(f, kSwZipDpmi)) t.push_back(" -)");
  if (!On(f, kSwZipCompatibility)) t.push_back(" -=");
  if (!On(f, kSwNetDetect)) t.push_back(" -~");
  if (!On(f, kSwUse32BitIns)) t.push_back(" -3");
  t.push_back(" -+");
  t.push_back(" --");
  if (On(f, kSwSlowMemCopy)) t.push_back(" -(");
  return t;
}

// The path is the same for every command of one work directory, so the list file must hold the
// names of the command about to run. A work_dir ending in "\" would give a doubled one.
std::string ListFilePath(const std::string& work_dir) { return work_dir + "\\tk5files"; }

// Both separators count, whichever comes last: "a\b/c.txt" gives "c.txt". A name ending in a
// separator gives an empty string.
std::string MemberBaseName(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

namespace {

std::string Backslashed(std::string s) {
  for (char& ch : s)
    if (ch == '/') ch = '\\';
  return s;
}
bool IsFolderEntry(const std::string& n) { return !n.empty() && (n.back() == '\\' || n.back() == '/'); }
// A list line as the DOS programs read it: the blanks around it dropped.
std::string TrimmedBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  // For an empty or all-blank line both searches fail, so this test has to come before the length
  // is worked out from them.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// For the DOS readers "-a b.txt" becomes "?a b.txt" as a list line and "?a?b.txt" as an argument.
// The added wildcards can match other members too, which is why ChooseMembers checks the forms
// against the whole archive.
std::string MemberForm(NameReader reader, const std::string& stored, bool as_argument) {
  if (reader == NameReader::kEngine) return tk::ExactSpec(stored);
  std::string n = Backslashed(stored);
  // Only the first character matters here; a "-" or "@" further on, or behind a folder, is kept.
  if (!n.empty() && (n[0] == '-' || n[0] == '@' || (as_argument && n[0] == '!')))
    n[0] = '?';
  if (as_argument)
    for (char& ch : n)
      if (ch == ' ') ch = '?';
  return n;
}

// Mimics how each reader would interpret the form, so the effect of a command can be known before
// it runs. MemberForm and this function must change together.
bool FormTakes(NameReader reader, const std::string& form, const std::string& stored) {
  if (reader == NameReader::kEngine) {
    std::string exact;
    return stored.find_first_of("|\r\n") == std::string::npos && tk::ReadExactSpec(form, &exact) &&
           tk::SameStoredName(exact, stored);
  }
  // Only the form loses its outer blanks, as the reader would drop them; the stored name keeps its
  // own. For ARJ with full paths, a member " a.txt" is therefore not matched by its own list line.
  const std::string pattern = Backslashed(TrimmedBlanks(form)), name = Backslashed(stored);
  if (pattern.empty() || IsFolderEntry(name)) return false;
  if (reader == NameReader::kArjFullPaths) {
    // Must come before the folder test below, which would otherwise keep these two patterns from
    // members inside folders.
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.find_first_of("*?") == std::string::npos) return rules::SameNoCase(pattern, name);
    // Keeps "?a.txt" from taking "docs\xa.txt", while "xa.txt" outside any folder can still match.
    if (pattern.find('\\') == std::string::npos && name.find('\\') != std::string::npos) return false;
  }
  return MatchWildcard(name.c_str(), pattern.c_str()) != 0;
}

// The first pass makes the forms and checks each against its own member; the second runs every
// archive member against all the forms. Example for kDos: members "-a.txt", "xa.txt" and "b.txt"
// with "-a.txt" chosen give the form "?a.txt", taken 2, files 3 and others holding "xa.txt", so
// Exact() is false.
MemberChoice ChooseMembers(NameReader reader, const std::vector<std::string>& members,
                           const std::vector<std::string>& chosen, bool as_argument) {
  MemberChoice c;
  for (const std::string& n : chosen) {
    // A folder skipped here gets no form and is not reported as unnamed or absent, so forms can be
    // shorter than chosen and the two must not be paired by index.
    if (reader != NameReader::kEngine && IsFolderEntry(n)) continue;
    std::string form = MemberForm(reader, n, as_argument);
    if (!FormTakes(reader, form, n)) c.unnamed.push_back(n);
    // Kept even when the form misses its own member; the forms alone do not show that, so callers
    // need Exact() or the unnamed list.
    c.forms.push_back(form);
    bool held = false;
    for (const std::string& m : members) held = held || tk::SameStoredName(n, m);
    if (!held) c.absent.push_back(n);
  }
  for (const std::string& m : members) {
    const bool file = !IsFolderEntry(m);
    if (file) ++c.files;
    bool taken = false;
    for (const std::string& f : c.forms)
      if (FormTakes(reader, f, m)) {
        // One match is enough: a member taken by several forms, or by a form given twice, is
        // counted once.
        taken = true;
        break;
      }
    if (!taken) continue;
    // Folder entries are left out here just as in files, so TakesEveryFile compares like with
    // like. A folder the engine forms take can still land in others.
    if (file) ++c.taken;
    bool picked = false;
    for (const std::string& n : chosen) picked = picked || tk::SameStoredName(n, m);
    if (!picked) c.others.push_back(m);
  }
  return c;
}

// The output is written only on success; after false the caller's string is unchanged.
bool LineMemberName(const std::string& line, bool with_folders, std::string* name) {
  if (!line.empty() && line[0] == '>') return false;
  std::string n = LineDisplayName(line, false);
  if (n.empty() || (!with_folders && IsFolderEntry(n))) return false;
  *name = n;
  return true;
}

// The last name gets its CR LF too, and no names give an empty text. Names are written as they
// come, so for the DOS readers they should already be in the form MemberForm gives.
std::string ListFileText(const std::vector<std::string>& names) {
  std::string t;
  for (const std::string& n : names) t += n + "\r\n";
  return t;
}

bool SelectionListName(const std::string& line, bool directory_list, bool short_names, bool store_full_paths,
                       const std::string& current_directory, std::string* name) {
  if (!line.empty() && line[0] == '>') return false;
  std::string n = LineDisplayName(line, directory_list && short_names);
  if (!n.empty() && n[0] == '[') {
    // Drops entries such as "[-c-]" and "[..]" before anything is written to the output.
    if (n.size() > 1 && (n[1] == '-' || n[1] == '.')) return false;
    size_t close = n.find(']');
    // For "[FOO]" the bracket closes at index 4, so three characters from index 1 give "FOO" and
    // the result is "FOO\*.*". Without a closing bracket the rest of the line is taken.
    n = n.substr(1, close == std::string::npos ? std::string::npos : close - 1) + "\\*.*";
  }
  // Comes after the folder step, so "[FOO]" in "C:\DATA" becomes "C:\DATA\FOO\*.*". A root such as
  // "C:\" already ends in "\" and gets no second one; an empty directory leaves the name as it is.
  if (store_full_paths) {
    std::string dir = current_directory;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    n = dir + n;
  }
  *name = n;
  return true;
}

bool PasswordFitsDosLine(const std::string& password) {
  // The unsigned type matters: as signed values, characters above 0x7F would be negative and fail
  // the comparison with the blank. An empty password passes.
  for (unsigned char ch : password)
    if (ch <= ' ' || ch == 0x7F || ch == '"' || ch == '<' || ch == '>' || ch == '|') return false;
  return true;
}

// runner_switch must bring its own leading blank, since it is joined directly to the work
// directory.
std::string RunnerLine(const std::string& runner, const std::string& work_dir, const std::string& runner_switch,
                       bool background) {
  std::string line = runner + " " + work_dir + runner_switch;
  if (background) line += " -B";
  return line;
}

// ---- Extracting.

namespace {
// The switches every unzip command opens with: folders, overwriting, newer files, and the
// sort order (which a multi-volume run leaves out).
void AddExtractSwitches(Line* l, uint32_t f, bool multi) {
  l->AddIf(On(f, kSwRestoreSubdirs), " -d");
  l->AddIf(On(f, kSwOverwriteExisting), " -o");
  l->AddIf(On(f, kSwExtractOnlyNewer), " -n");
  // The reverse switch " -er" is not handled here; each caller adds it under its own condition.
  if (multi) return;
  // One sort order at most is sent; when several flags are set, the first in this chain wins.
  if (On(f, kSwExtractByName)) l->Add(" -en");
  else if (On(f, kSwExtractByExtender)) l->Add(" -ee");
  else if (On(f, kSwExtractBySize)) l->Add(" -es");
  else if (On(f, kSwExtractByDate)) l->Add(" -ed");
}
}  // namespace

bool ExtractNeedsPassword(uint32_t flags, bool has_encrypted) {
  return On(flags, kSwExtractWithPassword) && has_encrypted;
}

BuiltCommand ExtractZipMembers(const CommandContext& c, const std::string& archive, bool outside,
                               const std::string* password) {
  const uint32_t f = c.flags;
  // A password forces the DOS program, because only that line carries " -s".
  const bool engine = !outside && !password;
  const bool multi = On(f, kSwMultiVolume);
  Line l(engine, engine ? archive : Program(c, "pkunzip ") + archive);
  AddExtractSwitches(&l, f, multi);
  // pkzip_is_old describes the DOS program, so it holds these switches back only there; the engine
  // gets them regardless.
  if (!c.pkzip_is_old || engine) {
    l.AddIf(On(f, kSwExtractReverse) && !multi, " -er");
    for (const std::string& t : Pkware2Group(f)) l.Add(t);
  }
  l.AddIf(On(f, kSwExtractVolumeLabel), " -$");
  if (password) l.Add(" -s" + *password);
  if (engine) l.Raw("|");
  l.Add(" @" + ListFilePath(c.work_dir));
  // One answer serves both ways out: "|-q" in the engine text, or a minimised runner for PKUNZIP.
  const bool quiet = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  if (engine) return Engine(Backend::kUnzipEngine, l.text(), quiet);
  return Runner(l.text(), quiet);
}

BuiltCommand ExtractArjMembers(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ ") + (On(f, kSwRestoreSubdirs) ? " X " : " E ") + archive;
  if (On(f, kSwOverwriteExisting)) t += " -jyo";
  if (On(f, kSwExtractOnlyNewer)) t += " -f";
  if (On(f, kSwExtractVolumeLabel)) t += " -$";
  if (On(f, kSwMultiVolume)) t += " -va";
  // With this switch the list file has to be checked as NameReader::kArjFullPaths, not kDos.
  t += " -p";  // the listed names are whole stored names
  if (password) t += " -g" + *password;
  t += "  !" + ListFilePath(c.work_dir);
  return Runner(t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
}

BuiltCommand ExtractZipArchive(const CommandContext& c, const std::string& archive, bool outside,
                               const std::string* password) {
  const uint32_t f = c.flags;
  // Same choice of back end as in ExtractZipMembers; here " *.*" replaces the list file, so no
  // list has to be written first.
  const bool engine = !outside && !password;
  const bool multi = On(f, kSwMultiVolume);
  Line l(engine, engine ? archive : Program(c, "pkunzip ") + archive);
  AddExtractSwitches(&l, f, multi);
  if (!c.pkzip_is_old || engine) {
    for (const std::string& t : Pkware2Group(f)) l.Add(t);
    // Unlike ExtractZipMembers, this sends " -er" for multi-volume archives as well.
    l.AddIf(On(f, kSwExtractReverse), " -er");
  }
  l.AddIf(On(f, kSwExtractVolumeLabel), " -$");
  if (password) l.Add(" -s" + *password);
  l.Add(" *.*");
  const bool quiet = QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f);
  if (engine) return Engine(Backend::kUnzipEngine, l.text(), quiet);
  return Runner(l.text(), quiet);
}

// The line of ExtractArjMembers without " -p" and the list, so it does not depend on the list
// file.
BuiltCommand ExtractArjArchive(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ ") + (On(f, kSwRestoreSubdirs) ? " X " : " E ") + archive;
  if (On(f, kSwOverwriteExisting)) t += " -jyo";
  if (On(f, kSwExtractOnlyNewer)) t += " -f";
  if (On(f, kSwExtractVolumeLabel)) t += " -$";
  if (On(f, kSwMultiVolume)) t += " -va";
  if (password) t += " -g" + *password;
  t += " ";
  return Runner(t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f));
}

// ---- Testing: never in the background; the engine shows its window whatever the text says.

BuiltCommand TestZip(const CommandContext& c, const std::string& path, bool from_directory_list, bool outside,
                     const std::string* password) {
  if (!outside && !password) {
    // from_directory_list changes only the leading bar of the engine text; the DOS line below
    // ignores it.
    std::string t = (from_directory_list ? "| -t |" : "-t |") + path;
    return Engine(Backend::kUnzipEngine, t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, c.flags));
  }
  std::string t = Program(c, "pkunzip") + " -t " + path;
  if (!c.pkzip_is_old)
    for (const std::string& g : Pkware2Group(c.flags)) t += g;
  if (password) t += " -s" + *password;
  return Runner(t, false);
}

BuiltCommand TestArj(const CommandContext& c, const std::string& path, const std::string* password) {
  std::string t = Program(c, "ARJ") + " T " + path;
  if (On(c.flags, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Runner(t, false);
}

BuiltCommand ExpressTestZip(const CommandContext& c, const std::string& path, bool outside, const std::string* password) {
  if (!outside && !password)
    return Engine(Backend::kUnzipEngine, "-t| " + path, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, c.flags));
  // Passing outside as true keeps TestZip off its engine branch, whose text differs from the
  // Express one, even when only a password led here.
  return TestZip(c, path, false, true, password);
}

BuiltCommand ExpressTestArj(const CommandContext& c, const std::string& path, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ") + " T " + path;
  if (On(f, kSwIncAnyFileAttrib)) t += " -a";
  if (On(f, kSwRecurseSubdirs)) t += " -r";
  // Differs from ArjAddSwitches: only full paths suppress " -e" here, and the relative-path flag
  // is not looked at.
  if (!On(f, kSwStoreFullPaths)) t += " -e";
  // Looks at the keep flag alone, whereas ArjDateSwitch sends nothing when the newest-date flag is
  // set too.
  if (On(f, kSwKeepOrigArcDate)) t += " -s1";
  t += ArjMethodSwitches(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return Runner(t, false);
}

// ---- Deleting.

bool DeleteNeedsPassword(uint32_t flags, bool has_encrypted) { return On(flags, kSwPassword) || has_encrypted; }

BuiltCommand DeleteZipMembers(const CommandContext& c, const std::string& archive, bool outside,
                              const std::string* password) {
  const std::string list = "@" + ListFilePath(c.work_dir);
  if (!outside && !password) {
    // Bars separate the command, archive, list and work directory. The text ends inside the " -b"
    // token, and the glued quiet switch then gives "| -b<work> -q" rather than a fifth token.
    std::string t = "-d| " + archive + "| " + list + "| -b" + WorkSlash(c);
    return Engine(Backend::kZipEngine, t, QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, c.flags),
                  true);
  }
  std::string t = Program(c, "pkzip") + " -d " + archive + " " + list;
  if (password) t += " -s" + *password;
  t += " -b" + WorkSlash(c);
  // Here only the progress setting counts; the engine branch above also asks for overwriting and a
  // single volume.
  return Runner(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

BuiltCommand DeleteArjMembers(const CommandContext& c, const std::string& archive, const std::string* password) {
  // " -p" makes ARJ compare whole stored names, so the list must be built for kArjFullPaths, as
  // for extraction.
  std::string t = Program(c, "ARJ D ") + archive + " !" + ListFilePath(c.work_dir) + " -w" + WorkSlash(c) + " -p";
  if (password) t += " -g" + *password;
  if (On(c.flags, kSwKeepBackup)) t += " -k";
  return Runner(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

// ---- Adding.

BuiltCommand AddZipFiles(const CommandContext& c, const std::string& archive, bool outside,
                         const std::string* password) {
  const uint32_t f = c.flags;
  // The password flag alone rules out the engine, even with a null password; the DOS line then
  // carries no " -s".
  const bool engine = !outside && !password && !On(f, kSwPassword);
  Line block(engine, engine ? "-a |" + archive : "-a " + archive);
  // An old PKZIP gets none of this block, only the switches after it.
  if (!c.pkzip_is_old || engine) {
    if (On(f, kSwMaximumCompression)) block.Add(" -ex");
    else if (On(f, kSwFasterCompression)) block.Add(" -en");
    else if (On(f, kSwFastestCompression)) block.Add(" -es");
    block.AddIf(On(f, kSwNoCompression), " -e0");
    block.AddIf(On(f, kSwMultiVolume), " -&");
    block.AddIf(On(f, kSwStoreVolumeLabel), " -$");
    block.AddIf(!On(f, kSwZipDpmi), " -)");
    block.AddIf(!On(f, kSwZipCompatibility), " -=");
    block.AddIf(!On(f, kSwNetDetect), " -~");
    block.AddIf(!On(f, kSwUse32BitIns), " -3");
    block.AddIf(!On(f, kSwEmsUsage), " -+");
    block.AddIf(!On(f, kSwXmsUsage), " --");
    block.AddIf(On(f, kSwSlowMemCopy), " -(");
  }
  block.AddIf(On(f, kSwIncAnyFileAttrib), " -w");
  block.AddIf(On(f, kSwRecurseSubdirs), " -rp");
  block.AddIf(On(f, kSwStoreFullPaths | kSwStoreRelativePaths), " -P");
  // The two date switches cancel each other: with both flags set neither is sent, the same rule as
  // ArjDateSwitch.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  block.AddIf(keep && !newest, " -k");
  block.AddIf(newest && !keep, " -o");
  // The work directory is passed for single-volume adds only.
  block.AddIf(!On(f, kSwMultiVolume), " -b" + WorkSlash(c));
  const std::string list = "@" + ListFilePath(c.work_dir);
  const bool quiet = QuietFor(QuietRule::kSingleVolume, c.view_progress, f);
  // The quiet token is written out here with a blank after its bar, so Engine is told false;
  // passing quiet on would add a second one.
  if (engine) return Engine(Backend::kZipEngine, block.text() + "| " + list + (quiet ? "| -q" : ""), false);
  std::string t = Program(c, "pkzip") + " " + block.text();
  if (password) t += " -s" + *password;
  t += " " + list;
  return Runner(t, quiet);
}

BuiltCommand AddArjFiles(const CommandContext& c, const std::string& archive, const std::string* password) {
  // The switches already include the password, so the list name ends the line.
  std::string t = Program(c, "ARJ A ") + archive + ArjAddSwitches(c, true, password);
  t += " !" + ListFilePath(c.work_dir);
  return Runner(t, QuietFor(QuietRule::kSingleVolume, c.view_progress, c.flags));
}

// Only informs the caller: nothing in the line AddArjFiles builds sets a starting directory.
bool ArjAddRunsFromRoot(uint32_t flags) { return On(flags, kSwStoreFullPaths); }

std::string ArjAddSwitches(const CommandContext& c, bool relative_e1, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t;
  if (On(f, kSwIncAnyFileAttrib)) t += " -a";
  if (On(f, kSwRecurseSubdirs)) t += " -r";
  // With neither path flag set, " -e" is sent. Relative paths give " -e1" only if the caller asked
  // for it through relative_e1.
  if (!On(f, kSwStoreFullPaths | kSwStoreRelativePaths)) t += " -e";
  else if (relative_e1 && On(f, kSwStoreRelativePaths)) t += " -e1";
  t += ArjDateSwitch(f);
  t += ArjMethodSwitches(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  if (password) t += " -g" + *password;
  return t;
}

std::string ArjMethodSwitches(uint32_t f) {
  std::string t;
  if (On(f, kSwMaximumCompression)) t += " -m1 -jm";
  else if (On(f, kSwFasterCompression)) t += " -m2";
  else if (On(f, kSwFastestCompression)) t += " -m3";
  // Independent of the chain above and placed last: maximum and none together give " -m1 -jm -m4".
  if (On(f, kSwNoCompression)) t += " -m4";
  return t;
}

std::string ArjDateSwitch(uint32_t flags) {
  const bool keep = On(flags, kSwKeepOrigArcDate), newest = On(flags, kSwSetToNewestDate);
  if (keep && !newest) return " -s1";
  if (newest && !keep) return " -s";
  return "";
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return "";
  std::string dir = path.substr(0, slash);
  // "C:" alone would mean the current directory of that drive, so "C:\a.txt" must give "C:\".
  // Other folders come back without a trailing "\": "C:\DATA\a.txt" gives "C:\DATA".
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}

}  // namespace mgr
