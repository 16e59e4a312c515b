// process.cpp -- the run over one archive: Win32 file access, messages and prompts around the
// portable directory reader and member walk.
#include <windows.h>

#include <cstring>
#include <vector>

#include "engines/common/support.h"
#include "engines/unzip/extract/extract_files.h"
#include "engines/unzip/output_files.h"
#include "engines/unzip/unzip_engine.h"
#include "engines/unzip/unzip_res.h"
#include "engines/unzip/zipdir/zip_reader.h"

extern "C" INT_PTR CALLBACK ReplaceWithProc(HWND, UINT, WPARAM, LPARAM);
extern "C" INT_PTR CALLBACK InputProc(HWND, UINT, WPARAM, LPARAM);

namespace {

class Win32ArchiveFile : public tk::unzip::ArchiveFile {
 public:
  explicit Win32ArchiveFile(HANDLE h) : h_(h) {
    DWORD high = 0;
    DWORD low = GetFileSize(h, &high);
    length_ = (uint64_t(high) << 32) | low;
  }
  uint64_t Length() const override { return length_; }
  // The reader asks for 2 KB at a time; each of those as its own seek and read costs more
  // than the bytes, so they come from larger blocks read ahead. There are two: a run over the
  // members reads the central directory and the members' data by turns, and one block for
  // both would read each again for every member.
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) override {
    if (offset >= length_) return 0;
    if (size > kCacheSize) return ReadDirect(offset, dst, size);
    Block* b = nullptr;
    for (Block& c : blocks_) {
      // A block that reaches the end of the file holds all there is behind the offset.
      const uint64_t end = c.at + c.len;
      if (offset >= c.at && offset < end && (offset + size <= end || end == length_)) b = &c;
    }
    if (!b) {
      b = &blocks_[blocks_[0].used < blocks_[1].used ? 0 : 1];
      b->len = ReadDirect(offset, b->bytes.data(), kCacheSize);
      b->at = offset;
    }
    b->used = ++clock_;
    if (offset < b->at || offset >= b->at + b->len) return 0;
    size_t n = size_t(b->at + b->len - offset);
    if (n > size) n = size;
    std::memcpy(dst, b->bytes.data() + (offset - b->at), n);
    return n;
  }

 private:
  static constexpr size_t kCacheSize = 64 * 1024;
  struct Block {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kCacheSize);
    uint64_t at = 0;
    size_t len = 0;
    uint64_t used = 0;  // when it last served a read
  };
  size_t ReadDirect(uint64_t offset, uint8_t* dst, size_t size) {
    LONG high = LONG(offset >> 32);
    if (SetFilePointer(h_, LONG(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
      return 0;
    DWORD got = 0;
    if (!ReadFile(h_, dst, DWORD(size), &got, nullptr)) return 0;
    return got;
  }
  HANDLE h_;
  uint64_t length_;
  Block blocks_[2];
  uint64_t clock_ = 0;
};

void ShowBox(const std::string& text) {
  FlushStatusText();
  MessageBoxA(g_engine.owner, text.c_str(), g_engine.caption, MB_ICONWARNING);
}

class Sink : public tk::unzip::DirectorySink {
 public:
  void Report(const tk::unzip::DirMessage& m) override {
    if (m.channels & tk::unzip::kToLog) AppendToErrorLog(m.text.c_str());
    if (m.channels & tk::unzip::kToStatusLine) SetStatusLine(m.text.c_str());
    if (m.channels & tk::unzip::kBeepFirst) MessageBeep(MB_ICONEXCLAMATION);
    if (m.channels & tk::unzip::kToBox) ShowBox(m.text);
  }
  void ShowComment(const std::string& piece) override { SetStatusLine(piece.c_str()); }
  void Pump() override { PumpMessages(); }
};

class TrackedFieldAllocator : public tk::unzip::FieldAllocator {
 public:
  void* Allocate(size_t size) override { return AllocGlobalBlock(uint32_t(size)); }
  void Free(void* block) override {
    if (block) FreeGlobalBlock(block);
  }
};

// Every member's decoder asks for the same working memory, and a fresh block of that size
// costs far more than the member's own decoding (the system clears it page by page); so the
// last one freed is kept for the next request that fits it, and freed with the allocator.
class TrackedDecoderAllocator : public tk::unzip::Allocator {
 public:
  ~TrackedDecoderAllocator() override {
    if (kept_) FreeGlobalBlock(kept_);
  }
  void* Allocate(size_t size) override {
    if (kept_ && size <= kept_size_) {
      void* block = kept_;
      kept_ = nullptr;
      return block;
    }
    return AllocGlobalBlock(uint32_t(size));
  }
  void Free(void* block) override {
    if (!block) return;
    size_t size = GlobalBlockSize(block);
    if (kept_ && kept_size_ >= size) {
      FreeGlobalBlock(block);
      return;
    }
    if (kept_) FreeGlobalBlock(kept_);
    kept_ = block;
    kept_size_ = size;
  }

 private:
  void* kept_ = nullptr;
  size_t kept_size_ = 0;
};

class BoxMessages : public tk::unzip::MessageSink {
 public:
  void Show(int, const char* text) override { ShowBox(text); }
};

HWND DialogOwner() { return g_status_window ? g_status_window : g_engine.owner; }

class Host : public tk::ExtractHost {
 public:
  void Log(const std::string& text) override { AppendToErrorLog(text.c_str()); }
  void Box(const std::string& text) override { ShowBox(text); }
  void StatusLine(const std::string& text) override { SetStatusLine(text.c_str()); }
  bool AskExtractVms(const std::string& text) override {
    FlushStatusText();
    return MessageBoxA(g_engine.owner, text.c_str(), g_engine.caption, MB_YESNO) == IDYES;
  }
  int AskReplace(const std::string& output_name) override {
    FlushStatusText();
    return int(DialogBoxParamA(g_engine.instance, "REPLACEWITH", DialogOwner(), ReplaceWithProc,
                               LPARAM(output_name.c_str())));
  }
  bool AskRename(std::string* name) override {
    char* buffer = g_unzip.buf.member_name;
    lstrcpynA(buffer, name->c_str(), 264);
    FlushStatusText();
    INT_PTR r = DialogBoxParamA(g_engine.instance, "INPUTBOX", DialogOwner(), InputProc, LPARAM(buffer));
    *name = buffer;
    return r == IDOK;
  }
  int ExistingFileTime(const std::string& output_name, int64_t* seconds) override {
    const std::string path = OutputPath(output_name);
    char* copy = static_cast<char*>(AllocLocalBlock(uint32_t(path.size() + 1)));
    if (!copy) return -1;
    lstrcpyA(copy, path.c_str());
    FileStatus st;
    int found = StatFile(copy, &st);
    FreeLocalBlock(copy);
    if (found != 0) return -1;
    *seconds = st.write_time;
    return 0;
  }
  tk::MapFileSystem& FileSystem() override { return fs_; }
  bool CreateOutput(const std::string& output_name) override { return CreateOutputFile(output_name) == 0; }
  bool CloseOutput(uint16_t date, uint16_t time, uint16_t attributes, tk::OutputEnd end) override {
    return CloseOutputFile(date, time, attributes, g_unzip.cmd.options.quiet, end);
  }
  tk::OutputTarget& Target() override { return target_; }
  tk::unzip::Allocator& DecoderAllocator() override { return alloc_; }
  tk::unzip::MessageSink& DecoderMessages() override { return messages_; }

 private:
  Win32MapFileSystem fs_;
  Win32OutputTarget target_;
  TrackedDecoderAllocator alloc_;
  BoxMessages messages_;
};

}  // namespace

// A run that writes files and cannot stand in the extraction directory it was given would
// write them where the caller stands, replacing files there: it writes nothing instead.
bool WritesFiles(const tk::UnzipOptions& o) {
  return !o.test && !o.list_level && !o.comment_only && !o.to_status_line;
}

LONG ProcessZipFile() {
  // The folder of the call's start, whatever the current directory has become since.
  const std::string& folder = g_unzip.output_folder.empty() ? g_unzip.cmd.directory : g_unzip.output_folder;
  const bool entered = !g_unzip.cmd.has_directory || ChangeDirectory(folder.c_str()) == 0;
  if ((!entered || g_unzip.output_folder.empty()) && WritesFiles(g_unzip.cmd.options)) {
    char format[256], text[600];
    LoadEngineString(IDS_CANT_FIND_DIRECTORY, format, sizeof format);
    wsprintfA(text, format, g_unzip.cmd.directory.c_str());
    AppendToErrorLog(text);
    ShowBox(text);
    return kUnzipError;
  }

  HANDLE h = CreateFileA(g_unzip.buf.archive_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  tk::unzip::ZipDirOptions options;
  options.list_level = g_unzip.cmd.options.list_level;
  options.comment_only = g_unzip.cmd.options.comment_only;
  options.quiet = g_unzip.cmd.options.quiet;

  Sink sink;
  Host host;
  TrackedFieldAllocator field_alloc;
  int result;
  if (h == INVALID_HANDLE_VALUE) {
    result = tk::unzip::ProcessZipFileCore(nullptr, g_unzip.buf.archive_path, options, sink, {}, field_alloc);
  } else {
    Win32ArchiveFile file(h);
    result = tk::unzip::ProcessZipFileCore(
        &file, g_unzip.buf.archive_path, options, sink,
        [&host](tk::unzip::ZipReader& reader) { return tk::ExtractOrTestFiles(reader, g_unzip.cmd, host); },
        field_alloc);
    CloseHandle(h);
  }
  AbandonOutputFile();
  return result;
}
