// view_rules.cpp -- the view, run, freshen and update commands.
#include "manager/operations/core/view_rules.h"

#include <vector>

#include "engines/common/core/cmdtext.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;
// Turns switch flags, an archive path and member names into the text of a command; nothing is run
// here. Each builder picks a back end, collects its switches in a fixed order and hands the result
// to Built. Engine text separates tokens with "|", while the line for a DOS program relies on
// switches that carry their own leading blank, so one token list can serve both through Joined. A
// null password pointer means none, and in the ZIP builders a password rules the engine out.
// QuietFor ends up as a -q token for an engine or as the background flag for the runner.
std::string Joined(const std::vector<std::string>& tokens, bool engine) {
  std::string t;
  for (const std::string& s : tokens) t += (engine ? "|" : "") + s;
  return t;
}
BuiltCommand Built(Backend b, std::string text, const char* runner_switch, bool background) {
  BuiltCommand r;
  r.backend = b;
  r.text = std::move(text);
  r.runner_switch = runner_switch;
  r.background = background;
  return r;
}
// Changes only a to z, whatever the locale: 'e' (101) becomes 'E' (69), and other characters pass
// through.
char Upper(char ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); }

}  // namespace

// The dot is looked for in the base name, so a dot in a folder name does not count. Only the last
// extension matters: "setup.old.exe" passes, while "setup." has an empty extension and fails.
bool IsRunnableMember(const std::string& name) {
  std::string base = MemberBaseName(name);
  size_t dot = base.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext;
  for (char ch : base.substr(dot + 1)) ext += Upper(ch);
  return ext == "EXE" || ext == "COM";
}

// ---- Viewing.

bool ViewNeedsPassword(uint32_t flags, bool has_encrypted) { return On(flags, kSwExtractWithPassword) || has_encrypted; }

BuiltCommand ViewZipMember(const CommandContext& c, const std::string& archive, const std::string& member,
                           bool outside, const std::string* password) {
  const bool quiet = QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags);
  if (!outside && !password) {
    // With quiet on, this gives "| A.ZIP | README.TXT | -o | " and the work directory, then "|-q".
    // The first token is empty.
    std::string t = "| " + archive + " | " + MemberForm(NameReader::kEngine, member) + " | -o | " + WorkSlash(c);
    if (quiet) t += "|-q";
    return Built(Backend::kUnzipEngine, t, "", false);
  }
  // An old PKZIP gets none of the Pkware2Group switches; the engine branch above does not send
  // them either.
  std::string options = c.pkzip_is_old ? "" : Joined(Pkware2Group(c.flags), false);
  std::string t = Program(c, "pkunzip") + " " + options + " " + archive + " " + MemberForm(NameReader::kDos, member, true) + " -o";
  // The password follows -s with no blank, since a blank would end the switch.
  if (password) t += " -s" + *password;
  t += " " + WorkSlash(c);
  return Built(Backend::kRunner, t, " -T", quiet);
}

// The member is written in the kArjFullPaths form and the line ends with -p; RunArjMember uses the
// kDos form and no -p. Keep form and switch in step when changing either.
BuiltCommand ViewArjMember(const CommandContext& c, const std::string& archive, const std::string& member,
                           const std::string* password) {
  std::string t = Program(c, "ARJ E ") + archive + " " + MemberForm(NameReader::kArjFullPaths, member, true);
  if (password) t += " -g" + *password;
  t += " " + WorkSlash(c) + " -jyo -p";
  return Built(Backend::kRunner, t, " -T", QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

// ---- Running.

bool RunNeedsPassword(uint32_t flags) { return On(flags, kSwPassword); }

BuiltCommand RunZipMember(const CommandContext& c, const std::string& archive, const std::string& member,
                          bool outside, const std::string* password) {
  const uint32_t f = c.flags;
  const bool engine = !outside && !password;
  std::vector<std::string> options;
  // Having a password already rules out the engine, so this token reaches PKUNZIP only.
  if (password) options.push_back(" -s" + *password);
  options.push_back(" -o");
  // At most one of these four is sent, and the first flag set wins: with both name and date set,
  // the result is -en. They stand outside the version test below, so an old PKZIP gets them too.
  if (On(f, kSwExtractByName)) options.push_back(" -en");
  else if (On(f, kSwExtractByExtender)) options.push_back(" -ee");
  else if (On(f, kSwExtractBySize)) options.push_back(" -es");
  else if (On(f, kSwExtractByDate)) options.push_back(" -ed");
  // pkzip_is_old describes the outside program only, so the engine gets these switches regardless.
  if (!c.pkzip_is_old || engine) {
    for (const std::string& g : Pkware2Group(f)) options.push_back(g);
    if (On(f, kSwExtractReverse)) options.push_back(" -er");
  }
  if (engine) {
    // The fixed part ends in "||" and Joined puts another bar before its first token, giving
    // "*.OVL||| -o": two empty tokens come before the switches. Unlike the view text, this one
    // starts with the archive itself.
    std::string t = archive + "| " + MemberForm(NameReader::kEngine, member) + "| *.DLL| *.OVL||" + Joined(options, true);
    if (QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f)) t += "| -q";
    return Built(Backend::kUnzipEngine, t, "", false);
  }
  std::string t = Program(c, "pkunzip") + " " + archive + " " + MemberForm(NameReader::kDos, member, true) + " *.DLL *.OVL" +
                  Joined(options, false) + " " + WorkSlash(c);
  return Built(Backend::kRunner, t, "", QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

// The work directory is not in this text, unlike in ViewArjMember, so the members land in whatever
// directory is current when ARJ runs.
BuiltCommand RunArjMember(const CommandContext& c, const std::string& archive, const std::string& member,
                          const std::string* password) {
  std::string t = Program(c, "ARJ E ") + archive + (password ? "  " : " ") + MemberForm(NameReader::kDos, member, true) +
                  " *.DLL *.OVL";
  if (password) t += " -g" + *password;
  t += " -jyo";
  return Built(Backend::kRunner, t, "", QuietFor(QuietRule::kSingleVolume, c.view_progress, c.flags));
}

// ---- Freshening and updating.

bool ChangeUsesEngine(uint32_t flags, bool has_encrypted) {
  return !ZipUsesOutsideProgram(flags) && !On(flags, kSwPassword) && !has_encrypted;
}

// The password switch always asks. Without it, encrypted members matter only on the manager path:
// a ZIP asks for both operations, an ARJ only for an update, so freshening an ARJ with encrypted
// members does not ask.
bool ChangeAsksPassword(ArchiveChange op, ChangePath path, bool arj, uint32_t flags, bool has_encrypted) {
  if (On(flags, kSwPassword)) return true;
  if (path == ChangePath::kExpress || !has_encrypted) return false;
  return !arj || op == ArchiveChange::kUpdate;
}

BuiltCommand ChangeZipArchive(const CommandContext& c, ArchiveChange op, ChangePath path, const std::string& archive,
                              bool engine, const std::string* password) {
  const uint32_t f = c.flags;
  const bool multi = On(f, kSwMultiVolume);
  // The caller's choice is only a request. It is narrowed before the first use of engine below,
  // because the switch group, the joining and the back end must all agree on it.
  engine = engine && !password && !multi;
  std::vector<std::string> t;
  // The operation and the archive must stay the first two tokens: the PKZIP line below takes them
  // by index and starts its loop at 2.
  t.push_back(op == ArchiveChange::kFreshen ? " -f " : " -u ");
  t.push_back(archive);
  if (!c.pkzip_is_old || engine) {
    // The highest compression wins when several flags are set, so maximum with fastest gives -ex.
    std::string compression = On(f, kSwMaximumCompression)   ? " -ex"
                              : On(f, kSwFasterCompression)  ? " -en"
                              : On(f, kSwFastestCompression) ? " -es"
                                                             : "";
    // These two are inverted: the switch is sent when the flag is off. The same holds for -~ and
    // -3 further down.
    const char* dpmi = On(f, kSwZipDpmi) ? "" : " -)";
    const char* compat = On(f, kSwZipCompatibility) ? "" : " -=";
    const char* store = On(f, kSwNoCompression) ? " -e0" : "";
    const char* volumes = multi ? " -&" : "";
    std::vector<std::string> group;
    // The order of the switches depends on operation and path. Freshen leaves volumes out here
    // because it is appended at the very end of the group.
    if (op == ArchiveChange::kFreshen) group = {compression, dpmi, compat, store};
    else if (path == ChangePath::kManager) group = {compression, store, dpmi, compat, volumes};
    else group = {compression, dpmi, compat, store, volumes};
    group.push_back(On(f, kSwNetDetect) ? "" : " -~");
    group.push_back(On(f, kSwUse32BitIns) ? "" : " -3");
    group.push_back(" -+");
    group.push_back(" --");
    group.push_back(On(f, kSwSlowMemCopy) ? " -(" : "");
    if (op == ArchiveChange::kFreshen) group.push_back(volumes);
    // Switches that are off are empty strings; dropping them keeps empty tokens out of the engine
    // text.
    for (const std::string& g : group)
      if (!g.empty()) t.push_back(g);
  }
  if (On(f, kSwIncAnyFileAttrib)) t.push_back(" -w");
  if (On(f, kSwRecurseSubdirs)) t.push_back(" -rp");
  if (On(f, kSwStoreFullPaths | kSwStoreRelativePaths)) t.push_back(" -P");
  // The two date switches cancel each other: with both flags set, neither -k nor -o is sent.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  if (keep && !newest) t.push_back(" -k");
  if (newest && !keep) t.push_back(" -o");
  if (On(f, kSwStoreVolumeLabel)) t.push_back(" -$");
  if (password) t.push_back(" -s" + *password);
  if (!multi) t.push_back(" -b" + WorkSlash(c));
  if (engine) {
    std::string text = Joined(t, true);
    if (QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f)) text += "| -q";
    return Built(Backend::kZipEngine, text, "", false);
  }
  // PKZIP's own line: " -f " already carries the blanks around it.
  std::string text = Program(c, "pkzip") + t[0] + t[1];
  for (size_t i = 2; i < t.size(); ++i) text += t[i];
  return Built(Backend::kRunner, text, "", QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

// ARJ has no engine here, so the result always goes to the runner, and quiet becomes its
// background flag.
BuiltCommand ChangeArjArchive(const CommandContext& c, ArchiveChange op, const std::string& archive,
                              const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, op == ArchiveChange::kFreshen ? "ARJ F " : "ARJ U ") + archive;
  t += ArjAddSwitches(c, false, password);
  return Built(Backend::kRunner, t, "", QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

}  // namespace mgr
