// test_zip_command.cpp -- the zip command text: option letters, levels, actions and their
// errors, the date filter, archive naming, list files, the order in which names reach the
// engine, and the quiet rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engines/zip/command/dos_time.h"
#include "engines/zip/command/zip_command.h"

namespace {

using tk::zip::ZipAction;
using tk::zip::ZipParseResult;
using tk::zip::ZipRunOptions;

// Records what the parse hands over, as "archive:NAME", "spec:NAME", "help", "license" and
// "log:LINE"; a spec or archive named in fail_on ends the run with its code.
class RecordingSink : public tk::zip::ZipCommandSink {
 public:
  std::map<std::string, std::string> lists;
  std::map<std::string, int> fail_on;
  std::vector<std::string> events;

  int OnArchive(const std::string& name, const ZipRunOptions&) override {
    events.push_back("archive:" + name);
    return Code(name);
  }
  int OnFileSpec(const std::string& spec, const ZipRunOptions& o) override {
    events.push_back("spec:" + spec + (o.recurse ? "(r)" : ""));
    return Code(spec);
  }
  void OnTextDialog(tk::zip::ZipTextDialog which) override {
    events.push_back(which == tk::zip::ZipTextDialog::kHelp ? "help" : "license");
  }
  bool ReadListFile(const std::string& name, std::string* text) override {
    auto it = lists.find(name);
    if (it == lists.end()) return false;
    *text = it->second;
    return true;
  }
  void Log(const std::string& line) override { events.push_back("log:" + line); }

 private:
  int Code(const std::string& name) const {
    auto it = fail_on.find(name);
    return it == fail_on.end() ? 0 : it->second;
  }
};

// The options that differ from a fresh run's, as short words.
std::string Describe(const ZipRunOptions& o) {
  const ZipRunOptions d;
  std::string s;
  auto add = [&s](const std::string& w) { s += (s.empty() ? "" : " ") + w; };
  const char* actions[] = {"delete", "add", "update", "freshen", "comment"};
  if (o.action != d.action) add(actions[int(o.action)]);
  if (o.method != d.method) add("method=" + std::to_string(o.method));
  if (o.level != d.level) add("level=" + std::to_string(o.level));
  if (o.recurse) add("r");
  if (o.store_paths) add("p");
  if (o.move) add("m");
  if (o.keep_archive_time) add("k");
  if (o.time_from_newest) add("o");
  if (o.entry_comments) add("c");
  if (o.archive_comment) add("z");
  if (o.date_filter) add("t=" + std::to_string(o.date_filter));
  if (!o.status_window) add("q");
  if (o.no_compress_suffixes != d.no_compress_suffixes) add("n=" + o.no_compress_suffixes);
  if (!o.temp_directory.empty()) add("b=" + o.temp_directory);
  return s;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& e : v) s += (s.empty() ? "" : " | ") + e;
  return s;
}

struct Parsed {
  ZipParseResult result;
  ZipRunOptions options;
  std::string events;
};

Parsed Parse(const std::string& text, RecordingSink sink = RecordingSink()) {
  Parsed r;
  r.result = tk::zip::ParseZipCommand(text, &r.options, &sink);
  r.events = Join(sink.events);
  return r;
}

std::string Dos(int y, int m, int d) { return std::to_string(tk::zip::MakeDosDateTime(y, m, d, 0, 0, 0)); }

TEST(ZipCommand, OptionTable) {
  const std::string suffixes = tk::zip::kDefaultNoCompressSuffixes;
  struct Case {
    std::string text;
    std::string options;  // Describe() after the parse
    int code;             // the code that ends the run, 0 when it goes on
    std::string detail;
  } cases[] = {
      // Actions take effect in order; d, f and u need the action still to be Add.
      {"-u|-a|A", "", 0, ""},
      {"-d|-a|A", "", 0, ""},
      {"-u|-a+|A", "update", 0, ""},
      {"-d|-c|A", "comment c", 0, ""},
      {"-C|A", "comment c", 0, ""},
      {"-f|A", "freshen", 0, ""},
      {"-u|-d|A", "update", 16, "specify just one action"},
      {"-c|-d|A", "comment c", 16, "specify just one action"},
      {"-u|-u|A", "update", 16, "specify just one action"},
      // Compression speeds: only the character behind "e" counts.
      {"-e0|A", "method=0 level=0", 0, ""},
      {"-es|A", "level=1", 0, ""},
      {"-ef|A", "level=2", 0, ""},
      {"-en|A", "level=4", 0, ""},
      {"-exs|A", "level=6", 0, ""},
      {"-e0|-ex|A", "method=0 level=6", 0, ""},
      // One letter per token: -jr only drops paths, -rp only recurses.
      {"-jr|A", "", 0, ""},
      {"-rp|A", "r", 0, ""},
      {"-p|A", "p", 0, ""},
      {"-P|-j|A", "", 0, ""},
      {"-m|-k|-o|-z|-q|-w|A", "m k o z q", 0, ""},
      {"-|-x|-s|-v|-g|-i|-y|-A|-Z|-_|A", "", 0, ""},
      // Date filter: midnight at the start of the day; years below 80 are 20xx.
      {"-t123199|A", "t=" + Dos(1999, 12, 31), 0, ""},
      {"-t010105|A", "t=" + Dos(2005, 1, 1), 0, ""},
      {"-t022980|A", "t=" + Dos(1980, 2, 29), 0, ""},
      {"-t023179|A", "t=" + Dos(2079, 2, 31), 0, ""},  // the day is not checked against the month
      {"-t1231|A", "", 16, "date string must be mmddyy (6 chars.)"},
      {"-t|A", "", 16, "date string must be mmddyy (6 chars.)"},
      {"-t133195|A", "", 16, "invalid date entered for -t option"},
      {"-t013295|A", "", 16, "invalid date entered for -t option"},
      {"-txx0195|A", "", 16, "invalid date entered for -t option"},
      {"-t010105|-t010105|A", "t=" + Dos(2005, 1, 1), 16, "can only have one -t"},
      // Temporary directory and no-compress suffixes.
      {"-bC:\\TEMP|A", "b=C:\\TEMP", 0, ""},
      {"-n.gif|-n|-n;.png|A", "n=" + suffixes + ":.gif:;.png", 0, ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    Parsed r = Parse(c.text);
    EXPECT_EQ(c.options, Describe(r.options)) << "case " << i << ": " << c.text;
    EXPECT_EQ(c.code, r.result.code) << "case " << i << ": " << c.text;
    EXPECT_EQ(c.code != 0, r.result.ended) << "case " << i;
    EXPECT_EQ(c.detail, r.result.detail) << "case " << i << ": " << c.text;
    // An option error ends the run before the archive is named.
    EXPECT_EQ(c.code ? "" : "archive:A.zip", r.events) << "case " << i << ": " << c.text;
  }
}

TEST(ZipCommand, UnknownSpeedIsLoggedAndKeepsTheLevel) {
  Parsed r = Parse("-eq|A");
  EXPECT_EQ(5, r.options.level);
  EXPECT_EQ("log:Compression speed not recognized. | log:Assuming default compression speed. | archive:A.zip",
            r.events);
  EXPECT_EQ(r.events, Parse("-e|A").events);
}

TEST(ZipCommand, EmptyTemporaryDirectoryGivesString1018) {
  Parsed r = Parse("-b|A");
  EXPECT_TRUE(r.result.ended);
  EXPECT_EQ(16, r.result.code);
  EXPECT_EQ(tk::zip::kNoTempDirStringId, r.result.detail_string_id);
  EXPECT_EQ("", r.events);
}

// The suffix list has a 1,024-byte buffer: a list that would not fit is refused whole.
TEST(ZipCommand, OverlongSuffixListIsRefused) {
  const std::string base = tk::zip::kDefaultNoCompressSuffixes;
  const size_t room = tk::zip::kSuffixBufferSize - 1 - base.size() - 1;  // NUL and ":"
  Parsed fits = Parse("-n" + std::string(room, 'x') + "|A");
  EXPECT_FALSE(fits.result.ended);
  EXPECT_EQ(tk::zip::kSuffixBufferSize - 1, fits.options.no_compress_suffixes.size());

  Parsed too_long = Parse("-n" + std::string(room + 1, 'x') + "|A");
  EXPECT_TRUE(too_long.result.ended);
  EXPECT_EQ(16, too_long.result.code);
  EXPECT_EQ(base, too_long.options.no_compress_suffixes);

  // Many short ones add up the same way.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "-n.abc|";
  Parsed many = Parse(text + "A");
  EXPECT_EQ(16, many.result.code);
  EXPECT_LT(many.options.no_compress_suffixes.size(), tk::zip::kSuffixBufferSize);
}

TEST(ZipCommand, HelpAndLicenseEndTheRunAtOnce) {
  const struct {
    const char* text;
    const char* events;
  } cases[] = {
      {"-?|A|B", "help"},
      {"-H|A", "help"},
      {"-h", "help"},
      {"-l|A|B", "license"},
      {"A|-lx|B", "archive:A.zip | license"},
  };
  for (const auto& c : cases) {
    Parsed r = Parse(c.text);
    EXPECT_TRUE(r.result.ended) << c.text;
    EXPECT_EQ(0, r.result.code) << c.text;
    EXPECT_EQ(c.events, r.events) << c.text;
  }
}

TEST(ZipCommand, ArchiveNames) {
  const struct {
    const char* token;
    const char* stored;
  } cases[] = {
      {"A", "A.zip"},
      {"X.ZIP", "X.ZIP"},
      {"SETUP.EXE", "SETUP.EXE"},
      {"C:\\ARC\\X", "C:/ARC/X.zip"},
      {"C:\\A.B\\X", "C:/A.B/X.zip"},  // a dot in a folder name does not count
      {"C:/ARC/X.Y", "C:/ARC/X.Y"},
      {"ARC\\", "ARC/.zip"},
  };
  for (const auto& c : cases) {
    Parsed r = Parse(std::string("-r|") + c.token + "|*.TXT");
    EXPECT_EQ(c.stored, r.result.archive) << c.token;
    EXPECT_EQ(std::string("archive:") + c.stored + " | spec:*.TXT(r)", r.events) << c.token;
  }
}

TEST(ZipCommand, TokensSpecsAndTheirOptions) {
  // CR and LF cut tokens like "|"; leading blanks go, trailing blanks stay; options apply
  // from where they stand.
  Parsed r = Parse("  A.ZIP\r\n *.TXT  \n\n|  |-r|SUB\\B.C");
  EXPECT_EQ("archive:A.ZIP | spec:*.TXT   | spec:SUB\\B.C(r)", r.events);
  EXPECT_TRUE(r.result.file_specs_given);
  EXPECT_FALSE(r.result.ended);

  EXPECT_FALSE(Parse("A").result.file_specs_given);
}

TEST(ZipCommand, ListFiles) {
  RecordingSink sink;
  // Lines are always specs: an option or "@" in a list file is a name.
  sink.lists["L1"] = "  X.TXT\r\n\r\n\t|Y.TXT  \n-r\n@Z";
  sink.lists["L2"] = "W";
  sink.lists["EMPTY"] = "";
  Parsed r = Parse("A|@L1|-@L2|@|-@|@MISSING|@EMPTY", sink);
  EXPECT_EQ(
      "archive:A.zip | spec:X.TXT | spec:Y.TXT   | spec:-r | spec:@Z | spec:W | log:List file not found.",
      r.events);
  EXPECT_FALSE(r.result.file_specs_given);  // names from lists do not count as given specs
  EXPECT_FALSE(r.options.recurse);
  EXPECT_FALSE(r.result.ended);
}

// A list read before the archive is named would otherwise be matched against no entries,
// and the files it names would be added beside the entries they should replace.
TEST(ZipCommand, ListBeforeTheArchiveWaitsForIt) {
  RecordingSink sink;
  sink.lists["L"] = "X\nY";
  EXPECT_EQ("archive:A.zip | spec:X | spec:Y | spec:Z", Parse("@L|A|Z", sink).events);
  // With no archive at all the specs are still handed over at the end.
  EXPECT_EQ("spec:X(r) | spec:Y(r)", Parse("-r|@L", sink).events);
}

TEST(ZipCommand, CodesFromTheEngineEndTheRunWithTheirName) {
  RecordingSink sink;
  sink.fail_on["BAD.zip"] = 3;
  Parsed a = Parse("BAD|X", sink);
  EXPECT_TRUE(a.result.ended);
  EXPECT_EQ(3, a.result.code);
  EXPECT_EQ("BAD.zip", a.result.detail);
  EXPECT_EQ("archive:BAD.zip", a.events);

  RecordingSink specs;
  specs.fail_on["X*"] = 4;
  specs.lists["L"] = "X*\nY";
  Parsed b = Parse("A|@L|Z", specs);
  EXPECT_EQ(4, b.result.code);
  EXPECT_EQ("X*", b.result.detail);
  EXPECT_EQ("archive:A.zip | spec:X*", b.events);
}

TEST(ZipCommand, QuietRule) {
  const struct {
    const char* text;
    bool quiet;
  } cases[] = {
      {"-q|A", true},
      {"A|a-quote.txt", true},  // a plain substring test, names included
      {"-rq|A", false},
      {"-Q|A", false},
      {"- q|A", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.quiet, tk::zip::HasQuietSwitch(c.text)) << c.text;
}

TEST(DosTime, MakeDosDateTime) {
  const struct {
    int y, mo, d, h, mi, s;
    uint32_t value;
  } cases[] = {
      {1979, 12, 31, 23, 59, 59, 0x00210000u},  // before 1980: 1 January 1980, midnight
      {1980, 1, 1, 0, 0, 0, 0x00210000u},
      {1980, 1, 1, 0, 0, 1, 0x00210000u},       // seconds are halved
      {2003, 4, 5, 6, 7, 9, (23u << 25) | (4u << 21) | (5u << 16) | (6u << 11) | (7u << 5) | 4u},
      {2107, 12, 31, 23, 59, 58, tk::zip::kDosTimeMax},
      {2108, 1, 1, 0, 0, 0, tk::zip::kDosTimeMax},  // past the 7-bit year: no wrap to 1980
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value, tk::zip::MakeDosDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.y << "-" << c.mo;
  // Comparing values compares moments.
  EXPECT_LT(tk::zip::MakeDosDateTime(1999, 12, 31, 23, 59, 58), tk::zip::MakeDosDateTime(2000, 1, 1, 0, 0, 0));
}

}  // namespace
