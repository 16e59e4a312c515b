// arj_command.cpp -- reading ARJ command lines and list files; stored and extracted name rules.
#include "standins/arj/core/arj_command.h"

#include <cctype>
#include <cstring>

#include "shared/wildcard.h"

namespace arj {
namespace {

// Turns the tokens of an ARJ command line into a Command and holds the name rules that choosing,
// storing and renaming members rest on. ParseCommand walks the tokens once: switches go to
// ReadSwitch, the rest are placed by position as command letter, archive, then list files, target
// folder and names. No file is opened here; list files and comment files are recorded by name, and
// ListFileNames works on text already read. Names are brought to "\" form by DosName before they
// are cut or compared.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts are kept: "a\\b" has an empty middle part and "a\" an empty last one. SafeMemberPath
// refuses names because of them, while StoredName drops them.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (IsSeparator(c)) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Reads one switch (without its "-") into c; false when this program does not know it.
bool ReadSwitch(const std::string& sw, Command* c) {
  const std::string low = Lower(sw);
  // Taken from sw, not from the lower-case copy, so passwords, folders and file names keep their
  // case.
  const std::string rest = sw.size() > 1 ? sw.substr(1) : std::string();
  switch (low.empty() ? 0 : low[0]) {
    case 'y': c->yes = true; return low == "y";
    case 'f': c->only_newer = true; return low == "f";
    case 'r': c->recurse = true; return low == "r";
    case 'a': c->any_attributes = true; return low == "a" || low == "a1";
    case 'k': c->keep_backup = true; return low == "k";
    case 'e':
      if (low == "e") c->paths = StorePaths::kNone;
      else if (low == "e1") c->paths = StorePaths::kRelative;
      else return false;
      return true;
    case 's':
      if (low == "s") c->archive_date = Command::ArchiveDate::kNewestMember;
      else if (low == "s1") c->archive_date = Command::ArchiveDate::kKeepOriginal;
      else return false;
      return true;
    case 'g':
      // The last -g wins, and a bare -g clears a password given earlier.
      c->has_password = !rest.empty();
      c->password = rest;
      return true;
    case 'v': c->multi_volume = true; return true;
    case 'w': c->work_dir = rest; return true;
    case 'x':
      if (rest.empty()) return false;
      c->excludes.push_back(rest);
      return true;
    case 'z':
      c->archive_comment = true;
      c->comment_file = rest;
      return true;
    case 'm':
      c->accepted.push_back("-" + sw);
      return low.size() == 1 || (low.size() == 2 && low[1] >= '0' && low[1] <= '4');
    case 'p':
      c->full_paths = true;
      return low == "p" || low == "p1";
    case '$':
      c->accepted.push_back("-" + sw);
      return true;
    case 'j':
      if (low.compare(0, 2, "jy") == 0) {
        // The search starts behind "jy", so the o may stand anywhere among the letters: -jyo and
        // -jyco both set overwrite.
        if (low.find('o', 2) != std::string::npos) c->overwrite = true;
        return true;
      }
      if (low == "jr") { c->repair = true; return true; }
      if (low.compare(0, 2, "je") == 0) { c->self_extractor = true; return true; }
      if (low == "jm") { c->accepted.push_back("-" + sw); return true; }
      if (low.compare(0, 2, "jz") == 0) {
        c->member_comments = true;
        c->comment_file = sw.substr(2);
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace

std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '\n') ++j;
    // Blanks at the end of the line leave j equal to i; without this test they would add an empty
    // token, and ParseCommand calls back() on its name tokens.
    if (j > i) t.push_back(line.substr(i, j - i));
    i = j;
  }
  return t;
}

// Fills a local Command and moves it to *out only at the end, so a failed parse leaves *out as it
// was. Switches may stand anywhere, even before the command letter.
bool ParseCommand(const std::vector<std::string>& tokens, Command* out, std::string* error) {
  Command c;
  bool have_archive = false;
  for (const std::string& t : tokens) {
    // A lone "-" is too short for a switch and is placed by position like any other word.
    if (t.size() >= 2 && t[0] == '-') {
      if (!ReadSwitch(t.substr(1), &c)) c.unknown.push_back(t);
      continue;
    }
    if (!c.command) {
      static const char kCommands[] = "AMFUEXTLVDJNC";
      if (t.size() != 1 || !std::strchr(kCommands, std::toupper(static_cast<unsigned char>(t[0])))) {
        *error = "unknown command \"" + t + "\"";
        return false;
      }
      c.command = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      // V is folded into L, so code that reads the command has one letter to handle for both.
      if (c.command == 'V') c.command = 'L';
      continue;
    }
    if (!have_archive) {
      c.archive = t;
      have_archive = true;
      continue;
    }
    if (t[0] == '!') {
      if (t.size() > 1) c.list_files.push_back(t.substr(1));
      continue;
    }
    // A bare drive such as "D:" counts as a folder too. Only the first folder becomes the target;
    // a later one falls through to the names.
    bool is_dir = IsSeparator(t.back()) || (t.size() == 2 && t[1] == ':');
    if (is_dir && c.target_dir.empty()) {
      c.target_dir = t;
      continue;
    }
    c.names.push_back(t);
  }
  if (!c.command) {
    *error = "no command";
    return false;
  }
  if (!have_archive) {
    *error = "no archive named";
    return false;
  }
  // A name without an extension means an .ARJ archive.
  size_t base = c.archive.find_last_of("\\/:");
  // Looks for the dot only behind the last folder or drive mark: "C:\A.B\DATA" becomes
  // "C:\A.B\DATA.ARJ", although its folder has a dot.
  base = base == std::string::npos ? 0 : base + 1;
  if (c.archive.find('.', base) == std::string::npos) c.archive += ".ARJ";
  *out = std::move(c);
  return true;
}

std::vector<std::string> ListFileNames(const std::string& text) {
  std::vector<std::string> names;
  size_t i = 0;
  // With i equal to the size, substr gives an empty line that is dropped below; j + 1 then passes
  // the size and ends the loop. Text without a final line feed still yields its last name.
  while (i <= text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    size_t a = line.find_first_not_of(" \t\r");
    size_t b = line.find_last_not_of(" \t\r");
    // Only the ends are trimmed, so a name with blanks inside stays one name.
    if (a != std::string::npos) names.push_back(line.substr(a, b - a + 1));
    i = j + 1;
  }
  return names;
}

std::string DosName(const std::string& stored) {
  std::string s = stored;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

bool SafeMemberPath(const std::string& dos_name) {
  if (dos_name.empty() || IsSeparator(dos_name[0]) || dos_name.find(':') != std::string::npos) return false;
  for (const std::string& part : Components(dos_name))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

// For "C:\SRC\SUB\A.TXT" found through the folder "C:\SRC", kFull gives "SRC\SUB\A.TXT", kRelative
// "SUB\A.TXT" and kNone "A.TXT".
std::string StoredName(const std::string& path, const std::string& spec_dir, StorePaths rule) {
  std::string p = DosName(path);
  if (rule == StorePaths::kNone) {
    size_t cut = p.find_last_of("\\:");
    p = cut == std::string::npos ? p : p.substr(cut + 1);
  } else if (rule == StorePaths::kRelative) {
    std::string dir = DosName(spec_dir);
    // The added "\" makes the prefix end at a folder border; without it "C:\SRC" would also cut
    // into "C:\SRCOLD\A.TXT". "C:" gets none, since "C:A.TXT" has no "\" there.
    if (!dir.empty() && !IsSeparator(dir.back()) && dir.back() != ':') dir += '\\';
    if (!dir.empty() && Upper(p.substr(0, dir.size())) == Upper(dir)) p = p.substr(dir.size());
  }
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  std::string out;
  for (const std::string& part : Components(p)) {
    // Dropping the empty first part removes the root. ".." is left out, not resolved: "..\A\..\B"
    // gives "A\B".
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) continue;
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

bool MemberMatches(const std::string& dos_name, const std::string& spec, bool full_paths) {
  std::string s = DosName(spec);
  if (s == "*" || s == "*.*") return true;  // ARJ's "*" takes names without an extension too
  if (full_paths) {
    // -p: a name without wildcards is the one member of that whole name, and a mask without
    // a folder takes the members outside any folder.
    if (s.find_first_of("*?") == std::string::npos) return Upper(s) == Upper(dos_name);
    if (s.find('\\') == std::string::npos && dos_name.find('\\') != std::string::npos) return false;
  }
  // Otherwise as DOS matches: a name or mask without a folder takes that name in every folder.
  return MatchWildcard(dos_name.c_str(), s.c_str()) != 0;
}

// Month, day and time must be in range, as they are combined without masks. 2024-03-15 10:30:45
// gives date 0x586F and time 0x53D6, so 0x586F53D6; the odd second is lost.
uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) year = 1980;
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return date << 16 | time;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace arj
