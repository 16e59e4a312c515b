// tar_options.cpp -- the option parser, the listing's time column and its totals (TAR_TOTALS).
#include "installer/engine/operations/tar_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"

// Parses command-line options against an option string, and formats a listing's time column and
// totals. tgetopt first lets Next run over all of argv to mark options and moves them to the
// front, then hands out one option a call. The place reached lives in tar_options, so parsing a
// second argv needs tgetopt_reset first. The totals are separate: add sorts each found entry into
// counters and print writes the groups that are not empty.
TarOptionState tar_options;

namespace {

struct LongOption {
  int code;
  std::string name;
  bool takes_argument;
};

// The long options quoted in an option string.
std::vector<LongOption> LongOptions(const char* options) {
  std::vector<LongOption> out;
  for (const char* p = options; *p; ++p) {
    if (*p != '"') continue;
    const char* end = strchr(p + 1, '"');
    if (!end) break;
    std::string body(p + 1, end);
    p = end;
    // The shortest usable body is a code, a separator and one name character.
    if (body.size() < 3) continue;
    LongOption o{0, "", false};
    size_t at = 0;
    // For the body 12|size: the digits give code 12, the bar is stepped over, and the final colon
    // is cut off, leaving the name size with takes_argument set.
    if (body[0] >= '0' && body[0] <= '9') {
      while (at < body.size() && body[at] >= '0' && body[at] <= '9') o.code = o.code * 10 + (body[at++] - '0');
    } else {
      o.code = (unsigned char)body[at++];
    }
    ++at;  // the separator
    if (at >= body.size()) continue;
    o.name = body.substr(at);
    if (!o.name.empty() && o.name.back() == ':') {
      o.takes_argument = true;
      o.name.pop_back();
    }
    out.push_back(o);
  }
  return out;
}

// Whether letter is a plain option of the option string (outside the quotes), and whether it takes an argument.
bool FindLetter(const char* options, char letter, bool* takes_argument) {
  // Tracks whether p is inside a quoted long option, whose letters must not match as plain ones.
  bool quoted = false;
  for (const char* p = options; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || *p == ':') continue;
    if (*p == letter) {
      *takes_argument = p[1] == ':';
      return true;
    }
  }
  return false;
}

bool IsSwitch(char c) { return c == '-' || c == '/'; }

void Complain(const char* format, const char* name) {
  // Set even when printing is off, so a caller can still tell a failure from errno; perror also
  // takes its text from it.
  errno = 22;
  if (!tar_options.print_errors) return;
  char text[128];
  snprintf(text, sizeof text, format, name);
  perror(text);
}

// An option's argument: the rest of its own text, else the next argument (noted in marks).
// False, with the complaint made, when neither is there.
bool TakeArgument(int argc, char** argv, std::vector<bool>* marks, const char* rest) {
  TarOptionState& s = tar_options;
  if (*rest) {
    s.argument = rest;
    return true;
  }
  // Callers have already moved index past the option, so this is the argument after it. It is
  // taken even when it begins with a switch character: -o -x gives o the argument -x.
  if (s.index < argc && argv[s.index]) {
    if (marks) (*marks)[size_t(s.index)] = true;
    s.argument = argv[s.index++];
    return true;
  }
  Complain("Missing argument for option '%s'", s.name);
  return false;
}

// One step of the parser; with marks, notes each argument it takes (options and their arguments).
int Next(int argc, char** argv, const char* options, std::vector<bool>* marks) {
  TarOptionState& s = tar_options;
  s.argument = nullptr;
  // Position 0 means a fresh argument. Only here can the options end or a long option match;
  // inside a group of letters both tests are passed over.
  if (s.position == 0) {
    if (s.index >= argc || !argv[s.index]) return -1;
    const char* arg = argv[s.index];
    if (!IsSwitch(arg[0]) || !arg[1]) return -1;
    if (IsSwitch(arg[1]) && arg[1] == arg[0] && !arg[2]) {
      if (marks) (*marks)[size_t(s.index)] = true;
      ++s.index;
      return -1;
    }
    if (marks) (*marks)[size_t(s.index)] = true;
    // A long option takes the whole text after the switch.
    for (const LongOption& o : LongOptions(options)) {
      const char* text = arg + 1;
      size_t n = o.name.size();
      if (strncmp(text, o.name.c_str(), n) != 0) continue;
      const char* rest = text + n;
      if (*rest && !o.takes_argument) continue;
      if (!*rest && !o.takes_argument) {
        snprintf(s.name, sizeof s.name, "%s", text);
        ++s.index;
        return s.code = o.code;
      }
      if (*rest == ':') ++rest;
      snprintf(s.name, sizeof s.name, "%s", o.name.c_str());
      ++s.index;
      if (!TakeArgument(argc, argv, marks, rest)) return s.code = '?';
      return s.code = o.code;
    }
    // No long option fitted, so the text is read as single letters, starting after the switch
    // character.
    s.position = 1;
  }
  const char* arg = argv[s.index];
  // Letters may share one switch: for -ab the first call returns a and leaves position at 2, the
  // next returns b, moves index on and sets position back to 0.
  char letter = arg[s.position++];
  snprintf(s.name, sizeof s.name, "%c", letter);
  bool takes_argument = false;
  bool known = FindLetter(options, letter, &takes_argument);
  bool at_end = arg[s.position] == '\0';
  if (!known) {
    // An unknown letter is stepped over like a known one, so the next call goes on with the rest
    // of the group.
    if (at_end) {
      ++s.index;
      s.position = 0;
    }
    Complain("Command line option '%s'", s.name);
    return s.code = '?';
  }
  if (takes_argument) {
    const char* rest = arg + s.position;
    // index must move before TakeArgument, which reads argv[index] when rest is empty; rest still
    // points into the old argument.
    ++s.index;
    s.position = 0;
    if (!TakeArgument(argc, argv, marks, rest)) return s.code = '?';
  } else if (at_end) {
    ++s.index;
    s.position = 0;
  }
  return s.code = (unsigned char)letter;
}

}  // namespace

void tgetopt_reset() {
  tar_options.index = 1;
  tar_options.position = 0;
  tar_options.argument = nullptr;
  tar_options.print_errors = 1;
  tar_options.reordered = 0;
}

int tgetopt(int argc, char** argv, const char* options) {
  TarOptionState& s = tar_options;
  if (!s.reordered && argc > 1) {
    // A marking run notes the options and their arguments wherever they stand; they move, in
    // their order, in front of the other arguments.
    std::vector<bool> marks(size_t(argc), false);
    int saved_print = s.print_errors;
    // The real run meets the same arguments again, so complaints here would appear twice.
    s.print_errors = 0;
    s.index = 1;
    s.position = 0;
    while (s.index < argc && argv[s.index]) {
      const char* arg = argv[s.index];
      if (s.position == 0 && IsSwitch(arg[0]) && arg[1] == arg[0] && !arg[2]) {
        marks[size_t(s.index)] = true;  // what follows "--" is no option
        break;
      }
      if (Next(argc, argv, options, &marks) == -1 && s.position == 0 && s.index < argc && argv[s.index] &&
          !marks[size_t(s.index)])
        ++s.index;  // a plain argument: look past it
    }
    std::vector<char*> options, others;
    // Both groups keep their order: with v a plain option, "a -v b" becomes "-v a b", and "a --
    // -v" becomes "-- a -v", where -v stays an ordinary argument.
    for (int i = 1; i < argc && argv[i]; ++i) (marks[size_t(i)] ? options : others).push_back(argv[i]);
    int at = 1;
    for (char* a : options) argv[at++] = a;
    for (char* a : others) argv[at++] = a;
    s.print_errors = saved_print;
    s.index = 1;
    s.position = 0;
    s.argument = nullptr;
    // Without this flag each later call would mark again, set index back to 1 and return the first
    // option for ever.
    s.reordered = 1;
  }
  return Next(argc, argv, options, nullptr);
}

void tartime_print(const TARTIME* t, FILE* stream) {
  fprintf(stream, "%02d-%02d-%02d   %2d:%02d:%02d%c\t", int(t->month + 1), int(t->day), int(t->year - 1900),
          int(t->hour % 12), int(t->minute), int(t->second), t->hour < 13 ? 'a' : 'p');
}

void TAR_TOTALS::add(const FindRecord* found) {
  if (found->attributes & 0x10) {
    // A directory counts in phase 0 only, at a flat 512 bytes; its other phases add nothing.
    if (found->phase == 0) {
      directory_bytes += 512;
      ++directories;
    }
    return;
  }
  // The order of the tests decides the group: a file both hidden and system (0x06) counts as
  // hidden only.
  if (found->attributes & 0x02) {
    hidden_bytes += found->size;
    ++hidden_files;
  } else if (found->attributes & 0x04) {
    system_bytes += found->size;
    ++system_files;
  } else if (!(found->attributes & 0x08)) {
    user_bytes += found->size;
    ++user_files;
    // Read-only files are a subset of the user files, counted in both; a hidden read-only file
    // (0x03) is not counted here.
    if (found->attributes & 0x01) {
      readonly_bytes += found->size;
      ++readonly_files;
    }
  }
}

void TAR_TOTALS::separate() {
  // One blank line goes before the first group printed, and none at all when every total is zero.
  if (separator_shown) return;
  separator_shown = 1;
  tar_printf("\n");
}

void TAR_TOTALS::print() {
  auto plural = [](uint32_t n) { return n >= 2 ? "s" : ""; };
  auto bytes = [](uint64_t n) { return std::string(tar_number_text(n)); };
  if (hidden_bytes || hidden_files) {
    separate();
    tar_printf("%13s bytes in %ld hidden file%s\n", bytes(hidden_bytes).c_str(), long(hidden_files), plural(hidden_files));
  }
  if (system_bytes || system_files) {
    separate();
    tar_printf("%13s bytes in %ld system file%s\n", bytes(system_bytes).c_str(), long(system_files), plural(system_files));
  }
  if (user_bytes || user_files) {
    separate();
    tar_printf("%13s bytes in %ld user file%s", bytes(user_bytes).c_str(), long(user_files), plural(user_files));
    // Directories share the user files' line; they get their own only when there are no user
    // files.
    if (directories)
      tar_printf(" in %ld director%s\n", long(directories), directories == 1 ? "y" : "ies");
    else
      tar_printf("\n");
  } else if (directories) {
    separate();
    tar_printf("%13s director%s\n", bytes(directories).c_str(), directories == 1 ? "y" : "ies");
  }
  if (readonly_bytes || readonly_files) {
    separate();
    // The parenthesis is joined to the number before padding, so the 13-character column still
    // lines up.
    tar_printf("%13s bytes in %ld file%s marked read-only)\n", ("(" + bytes(readonly_bytes)).c_str(), long(readonly_files),
               plural(readonly_files));
  }
}
