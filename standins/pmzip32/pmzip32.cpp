// pmzip32.cpp -- the PMZIP32 stand-in: a ZIP archive as a format module. OpenZipFile counts the
// central directory's file entries, ReadDirectory fills one ArchiveEntry per entry with its name,
// folder, method, ratio, DOS date and time, size and encrypted flag.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "engines/zip/archive/archive_io.h"
#include "viewer/modules/common/module_record.h"

using tk::viewer::ArchiveEntry;
using tk::viewer::ModuleRecord;
using tk::viewer::Ptr32;

namespace {

// OpenZipFile and ReadDirectory pass these codes on unchanged from ReadEntries. ReadDirectory also
// returns kCannotOpen when there are members to write but no array to hold them.
constexpr int kCannotOpen = 1;
constexpr int kNotZip = 3;

// The archive's file entries (folder entries carry no file and are not listed); 0 or a ModuleError.
int ReadEntries(const char* path, std::vector<tk::zip::ZipEntry>* out) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return kCannotOpen;
  DWORD size = GetFileSize(f, nullptr);
  std::vector<uint8_t> bytes(size);
  DWORD got = 0;
  // A zero-length file skips the read and goes on as an empty buffer, so the archive reader judges
  // it. A read that returns fewer bytes than asked counts as a failure.
  bool ok = size == 0 || (ReadFile(f, bytes.data(), size, &got, nullptr) && got == size);
  CloseHandle(f);
  if (!ok) return kCannotOpen;
  tk::zip::MemorySource src(std::move(bytes));
  tk::zip::ZipEntryList list;
  tk::zip::ZipArchiveInfo info;
  // A file that reads without error but has no central directory is refused as well. The callback
  // discards its two strings.
  if (tk::zip::ReadExistingArchive(src, path, &list, &info, [](const std::string&, const std::string&) {}) ||
      !info.has_central_dir)
    return kNotZip;
  for (tk::zip::ZipEntry& e : list.entries())
    if (!e.entry_name.empty() && e.entry_name.back() != '/') out->push_back(e);
  return 0;
}

// Returns a process-heap copy of s. The two extra zeroed bytes terminate it, so an empty string
// still gets a block of its own. The block stays allocated after the call and its address is
// handed over in the entry; 0 means the allocation failed.
Ptr32 HeapText(const std::string& s) {
  char* p = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, s.size() + 2));
  if (!p) return 0;
  std::memcpy(p, s.data(), s.size());
  return Ptr32(reinterpret_cast<uintptr_t>(p));
}

// Returns string literals, which must not be freed; ReadDirectory copies them into the entry.
const char* MethodText(uint16_t method) {
  switch (method) {
    case 0: return "Stored";
    case 1: return "Shrunk";
    case 2: case 3: case 4: case 5: return "Reduced";
    case 6: return "Imploded";
    case 8: return "Deflated";
  }
  return "Unknown";
}

}  // namespace

extern "C" {

int WINAPI OpenZipFile(ModuleRecord* r) {
  // Cleared first, so a failed open leaves a count of 0.
  r->entry_count = 0;
  std::vector<tk::zip::ZipEntry> entries;
  if (int code = ReadEntries(r->archive, &entries)) return code;
  r->entry_count = uint32_t(entries.size());
  return 0;
}

// Nothing is kept from OpenZipFile, so the archive is read again. On entry entry_count is the
// capacity of the caller's array; on success it becomes the number of entries written.
int WINAPI ReadDirectory(ModuleRecord* r) {
  std::vector<tk::zip::ZipEntry> entries;
  if (int code = ReadEntries(r->archive, &entries)) return code;
  ArchiveEntry* out = reinterpret_cast<ArchiveEntry*>(uintptr_t(r->entries));
  // The caller's array holds what OpenZipFile counted; never more.
  if (entries.size() > r->entry_count) entries.resize(r->entry_count);
  if (!out && !entries.empty()) return kCannotOpen;
  for (size_t i = 0; i < entries.size(); ++i) {
    const tk::zip::ZipEntry& e = entries[i];
    // Splits at the last slash: "a/b/c.txt" gives name "c.txt" and folder "a/b", and "c.txt" alone
    // gives an empty folder.
    size_t slash = e.entry_name.rfind('/');
    std::string name = slash == std::string::npos ? e.entry_name : e.entry_name.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : e.entry_name.substr(0, slash);
    ArchiveEntry& a = out[i];
    a.name = HeapText(name);
    a.folder = HeapText(folder);
    lstrcpynA(a.method, MethodText(e.method), sizeof a.method);
    // Percentage saved, in 64 bits because a size above about 42.9 million times 100 overflows 32
    // bits. 300 bytes packed from 1000 give 30000 / 1000 = 30, so 70. Empty members and those that
    // did not shrink give 0, which also keeps the subtraction from going below zero.
    const uint64_t packed = uint64_t(e.compressed_size) * 100;
    a.ratio = e.uncompressed_size && packed < uint64_t(e.uncompressed_size) * 100
                  ? uint32_t(100 - packed / e.uncompressed_size)
                  : 0;
    // The high 16 bits hold the DOS date; the low 16, the time, go to offset28.
    a.date = e.time >> 16;
    a.offset28 = e.time & 0xFFFF;
    a.size = e.uncompressed_size;
    a.mark = 0;
    a.index = uint32_t(i);
    a.encrypted = (e.flags & 1) ? 1 : 0;
  }
  r->entry_count = uint32_t(entries.size());
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
