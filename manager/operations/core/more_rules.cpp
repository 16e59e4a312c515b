// more_rules.cpp -- comment, repair, join, self-extractor and rename commands.
#include "manager/operations/core/more_rules.h"

#include <limits>

#include "manager/core/settings_rules.h"
#include "manager/operations/core/rules_common.h"

namespace mgr {
namespace {

using rules::On;
using rules::Program;
using rules::WorkSlash;

// Null adds nothing, but an empty password still adds a bare " -g".
std::string ArjPassword(const std::string* password) { return password ? " -g" + *password : ""; }

// The backend keeps BuiltCommand's default; in this file only CommentZip's engine branch sets
// another.
BuiltCommand Dos(std::string text, bool background) {
  BuiltCommand b;
  b.text = std::move(text);
  b.background = background;
  return b;
}

}  // namespace

// The password switch alone is enough here. CommentZip does not repeat this test but obeys its
// engine argument, so the caller has to pass a matching choice.
bool CommentUsesPkzip(uint32_t flags) {
  return On(flags, kSwUsePkzip) || On(flags, kSwMultiVolume) || On(flags, kSwPassword);
}

BuiltCommand CommentZip(const CommandContext& c, const std::string& archive, bool members, bool engine,
                        const std::string* password) {
  const uint32_t f = c.flags;
  const char* sep = engine ? "|" : "";
  std::string t = engine ? "" : Program(c, "pkzip");
  // With the engine and no members the text starts " -z |C:\A.ZIP", each later token following
  // behind a "|". For PKZIP the program comes first, and the tokens bring their own leading
  // blanks.
  t += members ? " -c " : " -z ";
  t += sep + archive;
  std::vector<std::string> tokens;
  if (engine || !c.pkzip_is_old) {
    // The first four tokens stand for options that are off; a set option suppresses its token.
    if (!On(f, kSwZipDpmi)) tokens.push_back(" -)");
    if (!On(f, kSwZipCompatibility)) tokens.push_back(" -=");
    if (!On(f, kSwNetDetect)) tokens.push_back(" -~");
    if (!On(f, kSwUse32BitIns)) tokens.push_back(" -3");
    tokens.push_back(" -+");
    tokens.push_back(" --");
    if (On(f, kSwSlowMemCopy)) tokens.push_back(" -(");
  }
  // Both date options together send neither token, as in ExpressDeleteZip.
  const bool keep = On(f, kSwKeepOrigArcDate), newest = On(f, kSwSetToNewestDate);
  if (keep && !newest) tokens.push_back(" -k");
  if (newest && !keep) tokens.push_back(" -o");
  if (password && !engine) tokens.push_back(" -s" + *password);
  tokens.push_back(" -b" + WorkSlash(c));
  if (members) tokens.push_back(" @" + ListFilePath(c.work_dir));
  for (const std::string& token : tokens) t += sep + token;
  BuiltCommand b;
  if (engine) {
    b.backend = Backend::kZipEngine;
    if (QuietFor(QuietRule::kOverwriteAndSingleVolume, c.view_progress, f)) t += members ? "| -q" : "|-q";
  }
  b.text = t;
  return b;
}

BuiltCommand CommentArj(const CommandContext& c, const std::string& archive, bool members,
                        const std::string* password) {
  const uint32_t f = c.flags;
  // The command is C in both cases; "-jz" in place of "-z" turns it to the members, which then
  // need the list added at the end.
  std::string t = Program(c, "ARJ") + (members ? " C -jz " : " C -z ") + archive + ArjDateSwitch(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  t += " -w" + WorkSlash(c);
  t += ArjPassword(password);
  if (members) t += " -p !" + ListFilePath(c.work_dir);
  return Dos(t, false);
}

BuiltCommand RepairArj(const CommandContext& c, const std::string& name, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ") + " e " + name + " -jr" + ArjDateSwitch(f);
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  t += ArjPassword(password);
  return Dos(t, QuietFor(QuietRule::kProgressOnly, c.view_progress, f));
}

BuiltCommand RepairZip(const CommandContext& c, const std::string& name, const std::string& directory) {
  return Dos(Program(c, "pkzipfix") + " " + name + " " + directory,
             QuietFor(QuietRule::kProgressOnly, c.view_progress, c.flags));
}

uint64_t RepairBytesNeeded(uint64_t archive_size) {
  // The largest size that can double is 2^63 - 1, giving 2^64 - 2. From 2^63 on the product would
  // wrap, to 0 at first, and any drive would seem to have room; the maximum makes the check fail
  // instead.
  if (archive_size > std::numeric_limits<uint64_t>::max() / 2) return std::numeric_limits<uint64_t>::max();
  return archive_size * 2;
}

BuiltCommand JoinArj(const CommandContext& c, const std::string& target, const std::string* password) {
  std::string t = Program(c, "ARJ J ") + target;
  if (On(c.flags, kSwMultiVolume)) t += " -va";
  t += ArjPassword(password);
  t += " !" + ListFilePath(c.work_dir);
  return Dos(t, QuietFor(QuietRule::kSingleVolume, c.view_progress, c.flags));
}

// The last name gets its line feed too, and no names give an empty text.
std::string ArjListText(const std::vector<std::string>& names) {
  std::string t;
  for (const std::string& n : names) t += n + "\n";
  return t;
}

bool NameFitsDosLine(const std::string& name) {
  // An empty name would leave the DOS line without its argument.
  if (name.empty()) return false;
  // Only the first character matters here: "-OLD" is refused, "OLD-1" goes on to the next test.
  // The empty name has already returned, so name[0] exists.
  if (name[0] == '-' || name[0] == '/' || name[0] == '!' || name[0] == '@') return false;
  // Names and passwords share this test for the remaining characters, so a change to it affects
  // both.
  return PasswordFitsDosLine(name);
}

// Works on its own copy and changes ASCII letters only; other bytes stay as they are.
std::string UpperPath(std::string path) {
  for (char& ch : path)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return path;
}
// A lower-case ".arj" is not found, so UpperPath has to run first. The text may stand anywhere:
// "A.ZIP.ARJ" passes both tests, and the order in which a caller asks then decides.
bool LooksLikeArj(const std::string& upper_path) { return upper_path.find(".ARJ") != std::string::npos; }
bool LooksLikeZip(const std::string& upper_path) { return upper_path.find(".ZIP") != std::string::npos; }

BuiltCommand ArjSelfExtractor(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ F ") + archive + " ...";
  if (On(f, kSwRecurseSubdirs)) t += " -r";
  t += " -je" + ArjDateSwitch(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  t += " -w" + WorkSlash(c);
  t += ArjPassword(password);
  return Dos(t, QuietFor(QuietRule::kSingleVolume, c.view_progress, f));
}

// None of the context's switches reach this line, and it never runs in the background.
BuiltCommand ZipSelfExtractor(const CommandContext& c, const std::string& archive) {
  return Dos(Program(c, "zip2exe ") + archive, false);
}

BuiltCommand RenameArj(const CommandContext& c, const std::string& archive, const std::string* password) {
  const uint32_t f = c.flags;
  std::string t = Program(c, "ARJ N ") + archive + ArjDateSwitch(f);
  if (On(f, kSwKeepBackup)) t += " -k";
  if (On(f, kSwMultiVolume)) t += " -va";
  t += " -w" + WorkSlash(c);
  t += ArjPassword(password);
  // The list comes last, behind "-p" as in ExpressDeleteArj, where that switch helps hold a listed
  // name to the one member of that whole name.
  t += " -p !" + ListFilePath(c.work_dir);
  return Dos(t, false);
}

}  // namespace mgr
