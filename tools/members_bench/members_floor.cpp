// members_floor.cpp -- the least work a many-member archive run needs, as a yardstick for the
// engines: the same file calls and the same codec over the same bytes, with no window, log,
// prompts or name rules.
//
//   members_floor create <archive> <folder> <level>   every file below the folder, deflated
//   members_floor extract <archive> <folder>          every member into the folder
//   members_floor test <archive>                      every member inflated and its CRC checked
//
// With "window" after the arguments it does what any run with a status window must: a window
// with a status line, the work started from a one-shot 500 ms timer, and the member's name
// on the line and the messages pumped now and then (by time). Prints "floor=<seconds>" (from
// the start of the work to its end, without the process start) and exits 0 when all went well.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "engines/zip/codec/deflate.h"
#include "shared/codec/inflate.h"

namespace {

HWND g_line = nullptr;  // the status line, when there is a window
DWORD g_last_shown = 0;

// The member's name on the status line and the waiting messages handled, every 50 ms.
void Status(const std::string& name) {
  if (!g_line) return;
  DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x20 it gives
  // 48, still too soon.
  if (now - g_last_shown < 50) return;
  g_last_shown = now;
  SetWindowTextA(g_line, name.c_str());
  MSG msg;
  // The work runs inside the WM_TIMER handler, so main's message loop stands still meanwhile; this
  // loop lets the window paint. It takes what is waiting and does not block.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void Put16(std::string& s, uint32_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}
// Low half first, and Put16 puts the low byte first, so 0x04034b50 becomes the bytes 50 4b 03 04.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Built from single bytes, so the fields may lie at odd addresses, as they do behind names of odd
// length.
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// A short write counts as a failure too.
bool WriteAll(HANDLE f, const void* data, size_t size) {
  DWORD written = 0;
  return WriteFile(f, data, DWORD(size), &written, nullptr) && written == size;
}

// ---- create ----

struct Found {
  std::string path;  // relative, with backslashes
  uint32_t size;
  FILETIME time;
};

// Lists a folder's own files first and goes into its subfolders afterwards, so the files of one
// folder stay together in the archive. The rel argument is empty or ends in a backslash. The
// search handle is closed before the descent, so one is open at a time.
void Scan(const std::string& root, const std::string& rel, std::vector<Found>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((root + rel + "*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> dirs;
  do {
    // Skips "." and "..", without which the descent would not end, and with them every other name
    // that starts with a dot.
    if (fd.cFileName[0] == '.') continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      dirs.push_back(rel + fd.cFileName + "\\");
    else
      out->push_back({rel + fd.cFileName, fd.nFileSizeLow, fd.ftLastWriteTime});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  for (const auto& d : dirs) Scan(root, d, out);
}

// Takes the CRC of the bytes as the compressor reads them, which saves a second pass over the
// file. The value is final only after Compress has read to the end.
class FileInput : public tk::zip::InputSource {
 public:
  explicit FileInput(HANDLE f) : f_(f) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    DWORD got = 0;
    if (!ReadFile(f_, buf, size, &got, nullptr)) return -1;
    crc_ = tk::Crc32(crc_, buf, got);
    return int32_t(got);
  }
  uint32_t crc() const { return crc_; }

 private:
  HANDLE f_;
  uint32_t crc_ = 0;
};

// The member's data is held until its sizes are known: one write per member, no seeks.
class HeldOutput : public tk::zip::OutputSink {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

// Writes each member as it is compressed and gathers the central directory in memory, to be
// written behind the last member. Returns 0, or 1 at the first file that cannot be opened,
// compressed or written.
int Create(const char* archive, std::string root, int level) {
  // Scan and the opening of files join names straight onto the root, so it has to end in a
  // backslash.
  if (root.empty() || root.back() != '\\') root += '\\';
  std::vector<Found> files;
  Scan(root, "", &files);
  HANDLE zip = CreateFileA(archive, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (zip == INVALID_HANDLE_VALUE) return 1;
  tk::zip::Deflater deflater;
  std::string central;
  uint32_t offset = 0;
  for (const Found& f : files) {
    Status(f.path);
    HANDLE in = CreateFileA((root + f.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return 1;
    // ZIP names use forward slashes; f.path keeps its backslashes for opening the file.
    std::string name = f.path;
    for (char& c : name)
      if (c == '\\') c = '/';
    FILETIME local;
    WORD date = 0, time = 0;
    // DOS dates hold local time in steps of two seconds, while the file system gives UTC, so the
    // change to local time comes first.
    FileTimeToLocalFileTime(&f.time, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    FileInput input(in);
    HeldOutput output;
    tk::zip::DeflateResult r = deflater.Compress(input, output, level);
    CloseHandle(in);
    if (r.code) return 1;
    uint32_t csize = uint32_t(r.compressed_size);
    // CRC, compressed size and full size, in the order both headers want them. They are known only
    // after Compress, and having them here lets the local header go without a data descriptor.
    std::string sizes;
    Put32(sizes, input.crc());
    Put32(sizes, csize);
    Put32(sizes, uint32_t(r.input_size));
    std::string header;
    Put32(header, 0x04034b50);
    Put16(header, 20);
    Put16(header, 0);
    Put16(header, 8);
    Put16(header, time);
    Put16(header, date);
    header += sizes;
    Put16(header, uint32_t(name.size()));
    Put16(header, 0);
    header += name;
    header += output.bytes;
    if (!WriteAll(zip, header.data(), header.size())) return 1;

    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, 8);
    Put16(central, time);
    Put16(central, date);
    central += sizes;
    Put16(central, uint32_t(name.size()));
    // Each of these two zeros fills two 16-bit fields: the extra and comment lengths, then the
    // disk number and the internal attributes. The 0x20 after them is the archive attribute.
    Put32(central, 0);
    Put32(central, 0);
    Put32(central, 0x20);
    // Must be stored before offset moves on, as it names where this member's local header starts.
    // A first member with a 5-byte name and 100 bytes of data takes 30 + 5 + 100, so the second
    // one gets offset 135.
    Put32(central, offset);
    central += name;
    offset += uint32_t(header.size());
  }
  std::string end;
  // By now offset is the length of all members, which is where the central directory starts. With
  // no comment the record is 22 bytes long and ends the file, which is where ExtractOrTest looks
  // for it.
  Put32(end, 0x06054b50);
  Put32(end, 0);
  Put16(end, uint32_t(files.size()));
  Put16(end, uint32_t(files.size()));
  Put32(end, uint32_t(central.size()));
  Put32(end, offset);
  Put16(end, 0);
  bool ok = WriteAll(zip, central.data(), central.size()) && WriteAll(zip, end.data(), end.size());
  CloseHandle(zip);
  return ok ? 0 : 1;
}

// ---- extract and test ----

class SpanSource : public tk::codec::ByteSource {
 public:
  SpanSource(const uint8_t* p, uint32_t n) : p_(p), left_(n), size_(n) {}
  size_t Read(uint8_t* dst, size_t max) override {
    size_t n = max < left_ ? max : left_;
    std::memcpy(dst, p_, n);
    p_ += n;
    left_ -= uint32_t(n);
    return n;
  }
  uint32_t CompressedSize() const override { return size_; }

 private:
  const uint8_t* p_;
  uint32_t left_, size_;
};

// An invalid handle means a test run: the CRC is still taken, but nothing is written.
class FileSink : public tk::codec::OutputSink {
 public:
  explicit FileSink(HANDLE f) : f_(f) {}
  bool Write(const uint8_t* data, size_t len) override {
    crc_ = tk::Crc32(crc_, data, len);
    return f_ == INVALID_HANDLE_VALUE || WriteAll(f_, data, len);
  }
  uint32_t crc() const { return crc_; }

 private:
  HANDLE f_;
  uint32_t crc_ = 0;
};

class HeapAlloc : public tk::codec::Allocator {
 public:
  void* Allocate(size_t size) override { return std::malloc(size); }
  void Free(void* block) override { std::free(block); }
};

// Reads the whole archive into memory and walks the central directory. Returns 1 when it has to
// stop, 2 when it got through but some member was bad, else 0. The end record must be the last 22
// bytes, so an archive with a comment is not accepted.
int ExtractOrTest(const char* archive, std::string root, bool test) {
  HANDLE zip = CreateFileA(archive, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (zip == INVALID_HANDLE_VALUE) return 1;
  DWORD length = GetFileSize(zip, nullptr);
  std::vector<uint8_t> bytes(length);
  DWORD got = 0;
  bool read_ok = ReadFile(zip, bytes.data(), length, &got, nullptr) && got == length;
  CloseHandle(zip);
  // The length test keeps the end pointer below from falling before the buffer.
  if (!read_ok || length < 22) return 1;
  const uint8_t* end = bytes.data() + length - 22;
  if (Get32(end) != 0x06054b50) return 1;
  uint32_t count = Get16(end + 10);
  const uint8_t* c = bytes.data() + Get32(end + 16);
  if (!test && !root.empty() && root.back() != '\\') root += '\\';
  std::string made_dir;
  HeapAlloc alloc;
  int bad = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (Get32(c) != 0x02014b50) return 1;
    uint32_t method = Get16(c + 10), time = Get16(c + 12), date = Get16(c + 14), crc = Get32(c + 16);
    uint32_t csize = Get32(c + 20), name_len = Get16(c + 28), extra_len = Get16(c + 30),
             comment_len = Get16(c + 32), attributes = Get32(c + 38), offset = Get32(c + 42);
    std::string name(reinterpret_cast<const char*>(c + 46), name_len);
    // Moves on before anything can skip the member, so the next turn starts at the next record: 46
    // fixed bytes and three variable parts, 51 bytes for a 5-byte name alone.
    c += 46 + name_len + extra_len + comment_len;
    const uint8_t* local = bytes.data() + offset;
    // Uses the local header's own name and extra lengths, because its extra field may differ in
    // length from the central one.
    const uint8_t* data = local + 30 + Get16(local + 26) + Get16(local + 28);
    for (char& ch : name)
      if (ch == '/') ch = '\\';
    // Folder entries carry no data; folders are made from the paths of the files in them.
    if (!name.empty() && name.back() == '\\') continue;
    Status(name);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (!test) {
      size_t slash = name.rfind('\\');
      std::string dir = slash == std::string::npos ? "" : name.substr(0, slash);
      if (!dir.empty() && dir != made_dir) {
        // One check per folder: the members of a folder come together.
        for (size_t p = dir.find('\\'); ; p = dir.find('\\', p + 1)) {
          // Makes each level in turn: for "a\b\c" it asks for "a", "a\b" and then the whole path.
          // The result is not looked at because a folder that is already there fails as well; one
          // that is really missing shows when the file is created.
          CreateDirectoryA((root + dir.substr(0, p)).c_str(), nullptr);
          if (p == std::string::npos) break;
        }
        made_dir = dir;
      }
      out = CreateFileA((root + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out == INVALID_HANDLE_VALUE) return 1;
    }
    FileSink sink(out);
    if (method == 8) {
      SpanSource source(data, csize);
      // A member that fails here may be counted again by the CRC test below; only zero or not zero
      // matters at the end.
      if (tk::codec::Inflate(source, sink, alloc) != 0) ++bad;
    } else if (csize) {
      sink.Write(data, csize);
    }
    if (sink.crc() != crc) ++bad;
    if (!test) {
      FILETIME local_time, utc;
      // The steps of Create in reverse. The time is set after the last write, which would
      // otherwise change it, and while the handle is still open.
      DosDateTimeToFileTime(WORD(date), WORD(time), &local_time);
      LocalFileTimeToFileTime(&local_time, &utc);
      SetFileTime(out, nullptr, nullptr, &utc);
      CloseHandle(out);
      // Keeps the read-only, hidden and system bits of the stored attributes and adds the archive
      // bit: 0x21 stays 0x21, 0x10 becomes 0x20.
      SetFileAttributesA((root + name).c_str(), FILE_ATTRIBUTE_ARCHIVE | (attributes & 7));
    }
  }
  return bad ? 2 : 0;
}

int Usage() {
  std::fprintf(stderr, "usage: members_floor create ARCHIVE FOLDER LEVEL | extract ARCHIVE FOLDER | test ARCHIVE\n");
  return 2;
}

// Expects the arguments without the "window" word, which main has taken off the count.
int Run(int argc, char** argv) {
  if (!std::strcmp(argv[1], "create") && argc > 4) return Create(argv[2], argv[3], std::atoi(argv[4]));
  if (!std::strcmp(argv[1], "extract") && argc > 3) return ExtractOrTest(argv[2], argv[3], false);
  if (!std::strcmp(argv[1], "test")) return ExtractOrTest(argv[2], "", true);
  return Usage();
}

// Carry the arguments to WindowProc and its result back to main, since the work starts from a
// timer message.
int g_argc;
char** g_argv;
int g_result = 0;

LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) {
    // Comes before the work because Status pumps messages: a run longer than 500 ms would
    // otherwise get the next timer message and start again inside itself.
    KillTimer(w, 1);
    g_result = Run(g_argc, g_argv);
    // Leads to WM_DESTROY and the quit message, which ends main's loop once the result is stored.
    DestroyWindow(w);
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  bool window = !std::strcmp(argv[argc - 1], "window");
  if (window) --argc;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  // Read before the window is made, so with "window" the printed time includes its creation and
  // the 500 ms wait.
  QueryPerformanceCounter(&t0);
  int r;
  if (window) {
    g_argc = argc;
    g_argv = argv;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "FloorStatus";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("FloorStatus", "floor", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 100, nullptr,
                           nullptr, wc.hInstance, nullptr);
    // Setting g_line turns Status on; the timer message cannot be handled before the loop below,
    // so the line exists when the work starts.
    g_line = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_READONLY, 10, 10, 370, 24, w, nullptr,
                           wc.hInstance, nullptr);
    SetTimer(w, 1, 500, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    r = g_result;
  } else {
    r = Run(argc, argv);
  }
  QueryPerformanceCounter(&t1);
  std::printf("floor=%.3f\n", double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart));
  return r;
}
