// test_zip_command_fuzz.cpp -- fuzzes the zip command text and the scan it drives: any bytes
// parse without fault, the suffix list keeps to its buffer, and no stored name leads out of
// its folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engines/zip/command/zip_command.h"
#include "engines/zip/scan/file_scan.h"
#include "engines/zip/scan/zip_names.h"

namespace {

using namespace tk::zip;

// Every folder holds a file and, down to a few levels, a subfolder; short names exist.
class TinyDisk : public DirectoryLister {
 public:
  std::vector<DirItem> List(const std::string& pattern) override {
    size_t depth = 0;
    for (char c : pattern) depth += c == '\\' || c == '/';
    std::vector<DirItem> items = {{"A.TXT", kAttrArchive}, {"..", kAttrDirectory}, {"x y.long", kAttrHidden}};
    if (depth < 3) items.push_back({"SUB", kAttrDirectory});
    return items;
  }
  std::string ShortPath(const std::string& path) override { return path.size() % 2 ? "" : path + "~1"; }
};

class Sink : public ZipCommandSink {
 public:
  Sink(const std::string& text, FileScanner* scanner) : text_(text), scanner_(scanner) {}
  int OnArchive(const std::string&, const ZipRunOptions&) override { return 0; }
  int OnFileSpec(const std::string& spec, const ZipRunOptions& options) override {
    if (++specs_ > 64) return 0;  // keeps one input's work bounded
    return scanner_->ExpandWildcard(spec, options);
  }
  void OnTextDialog(ZipTextDialog) override {}
  bool ReadListFile(const std::string&, std::string* text) override {
    *text = text_;
    return true;
  }
  void Log(const std::string&) override {}

 private:
  const std::string& text_;
  FileScanner* scanner_;
  int specs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TinyDisk disk;
  EntryList entries;
  entries.Add("A.TXT");
  entries.Add("SUB/A.TXT");
  FileScanner scanner(&disk, &entries);
  Sink sink(text, &scanner);
  ZipRunOptions options;
  options.short_names = size % 3 == 0;
  ParseZipCommand(text, &options, &sink);
  if (options.no_compress_suffixes.size() >= kSuffixBufferSize) __builtin_trap();
  int code = scanner.CheckDuplicateNames([](const std::string&, const std::string&) {});
  if (code != 0 && code != kScanRepeatedName) __builtin_trap();
  for (const FoundName& f : scanner.found()) {
    const std::string& e = f.entry_name;
    if (!e.empty() && (e[0] == '/' || e[0] == '\\')) __builtin_trap();
    if (e == ".." || e.compare(0, 3, "../") == 0 || e.find("/../") != std::string::npos) __builtin_trap();
  }
  return 0;
}
