// dzip32.cpp -- the DZIP32 stand-in: dzip deletes the listed members. The archive is read with the
// zip engine's portable reader, the kept entries are copied as they stand into a new archive beside
// it, and only a complete new archive replaces the old one. Every record is journalled (TK_JOURNAL).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engines/zip/archive/archive_io.h"
#include "standins/common/journal.h"
#include "viewer/link/dynazip_calls.h"

using namespace tk::dynazip;

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  out->resize(size);
  DWORD got = 0;
  bool ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
  CloseHandle(f);
  return ok;
}

class Output : public tk::zip::OutputSink {
 public:
  std::vector<uint8_t> bytes;
  bool Write(const uint8_t* data, size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
};

// A member goes when a listed name takes it (ListNameTakes): a quoted "a*" deletes the member
// "a*" alone, and a bare name never reaches members of the same name in folders.
bool Listed(const std::string& stored, const std::vector<ListName>& list) {
  for (const ListName& l : list)
    if (ListNameTakes(l, stored)) return true;
  return false;
}

void Message(const DzipCommand& c, const std::string& text) {
  standin::Journal("dzip", "message [" + text + "]");
  if (c.message_callback)
    CallbackOf<MessageProc>(c.message_callback)(1, MB_OK | MB_ICONEXCLAMATION, 0, 0, text.c_str(), 0,
                                                reinterpret_cast<void*>(uintptr_t(c.message_data)));
}

}  // namespace

extern "C" int WINAPI dzip(DzipCommand* c) {
  if (!c) return -1;
  standin::Journal("dzip", "record " + HexBytes(RecordBytes(*c)));
  standin::Journal("dzip", "function=" + std::to_string(c->function) + " archive=[" +
                               std::string(c->archive ? TextOf(c->archive) : "") + "] list=[" +
                               std::string(c->file_list ? TextOf(c->file_list) : "") + "]");
  if (c->size != kDzipCommandSize || !c->archive || c->function != kDzipDelete) return -1;
  const std::string archive = TextOf(c->archive);
  std::vector<ListName> names = ParseListNames(c->file_list ? TextOf(c->file_list) : "");
  if (names.empty()) return 0;

  std::vector<uint8_t> bytes;
  if (!ReadWhole(archive, &bytes)) {
    Message(*c, "Unable to open " + archive);
    return 2;
  }
  tk::zip::MemorySource src(bytes);
  tk::zip::ZipEntryList list;
  tk::zip::ZipArchiveInfo info;
  int code = tk::zip::ReadExistingArchive(src, archive, &list, &info,
                                          [](const std::string& t, const std::string& n) {
                                            standin::Journal("dzip", "warning [" + t + n + "]");
                                          });
  if (code) {
    Message(*c, "Unable to read " + archive);
    return code;
  }

  Output out;
  out.bytes.assign(bytes.begin(), bytes.begin() + std::min<size_t>(info.preamble_length, bytes.size()));
  std::vector<tk::zip::ZipEntry> kept;
  int deleted = 0;
  for (tk::zip::ZipEntry& e : list.entries()) {
    if (Listed(e.entry_name, names)) {
      standin::Journal("dzip", "deleting " + e.entry_name);
      ++deleted;
      continue;
    }
    const uint32_t from = e.local_header_offset;
    const uint32_t length = tk::zip::LocalEntryLength(e);
    if (uint64_t(from) + length > bytes.size()) {
      Message(*c, "Damaged entry " + e.entry_name);
      return 3;
    }
    e.local_header_offset = uint32_t(out.bytes.size());
    out.bytes.insert(out.bytes.end(), bytes.begin() + from, bytes.begin() + from + length);
    kept.push_back(e);
  }
  if (deleted == 0) return 0;
  const uint32_t dir_offset = uint32_t(out.bytes.size());
  for (const tk::zip::ZipEntry& e : kept) tk::zip::WriteCentralHeader(e, out);
  tk::zip::WriteEndOfCentralDir(uint32_t(kept.size()), uint32_t(out.bytes.size()) - dir_offset, dir_offset,
                                info.comment, out);

  // The new archive is whole on disk before it takes the old one's place.
  std::string temp = archive + ".$dz";
  HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, out.bytes.data(), DWORD(out.bytes.size()), &put, nullptr) &&
            put == out.bytes.size() && FlushFileBuffers(f);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  if (!ok || !MoveFileExA(temp.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    Message(*c, "Unable to replace " + archive);
    return 10;
  }
  standin::Journal("dzip", "deleted " + std::to_string(deleted));
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
