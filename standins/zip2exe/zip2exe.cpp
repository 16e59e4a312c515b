// zip2exe.cpp -- stand-in for the DOS ZIP2EXE: zip2exe <archive>. It writes "<name>.EXE" in
// the current directory: a small DOS program (which only says what it is) with the archive
// appended, its central directory and end record moved by the program's length so that every
// reader finds the members. It journals its command line and current directory.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "engines/common/zipformat/zip_records.h"
#include "standins/common/journal.h"

namespace {

namespace zf = tk::zipformat;

// An MZ program of two header paragraphs whose code prints the text and ends with code 1.
std::vector<uint8_t> Stub() {
  const char text[] = "This is a self-extracting ZIP archive.\r\nExtract it with an unzip program.\r\n$";
  const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
  std::vector<uint8_t> s(32, 0);
  s.insert(s.end(), code, code + sizeof code);
  s.insert(s.end(), text, text + sizeof text - 1);
  const uint32_t total = static_cast<uint32_t>(s.size());
  s[0] = 'M';
  s[1] = 'Z';
  zf::StoreLeUInt16(&s[2], static_cast<uint16_t>(total % 512));
  zf::StoreLeUInt16(&s[4], static_cast<uint16_t>((total + 511) / 512));
  zf::StoreLeUInt16(&s[8], 2);         // header paragraphs
  zf::StoreLeUInt16(&s[10], 0x10);     // room for the stack
  zf::StoreLeUInt16(&s[12], 0xFFFF);
  zf::StoreLeUInt16(&s[16], 0x100);    // SP
  zf::StoreLeUInt16(&s[24], 0x1C);     // relocation table (empty)
  return s;
}

// Moves every offset of the archive's directory by shift; false when no end record is found.
bool Relocate(std::vector<uint8_t>* zip, uint32_t shift) {
  std::vector<uint8_t>& d = *zip;
  if (d.size() < zf::kEndRecordSize) return false;
  size_t e = d.size() - zf::kEndRecordSize;
  for (;; --e) {
    if (zf::HasSignature(&d[e], d.size() - e, zf::kEndRecordSignature)) break;
    if (e == 0 || d.size() - e > zf::kEndRecordSearchSpan) return false;
  }
  zf::EndOfCentralDir end;
  if (!zf::ParseEndOfCentralDir(&d[e], d.size() - e, &end) || end.central_dir_size > e) return false;
  // Where the directory really is, whatever its recorded offset says (a prefix already there).
  const size_t cd = e - end.central_dir_size;
  const uint32_t move = static_cast<uint32_t>(cd - end.central_dir_offset) + shift;
  for (size_t at = cd; at < e;) {
    zf::CentralFileHeader h;
    if (!zf::ParseCentralFileHeader(&d[at], e - at, &h)) return false;
    h.local_header_offset += move;
    zf::SerializeCentralFileHeader(h, &d[at]);
    at += zf::CentralRecordLength(h);
  }
  end.central_dir_offset = static_cast<uint32_t>(cd) + shift;
  zf::SerializeEndOfCentralDir(end, &d[e]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  standin::Journal("zip2exe", std::string("line=[") + GetCommandLineA() + "] cwd=[" + cwd + "]");
  if (argc < 2) return 16;
  std::string archive = argv[1];
  HANDLE f = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 2;
  DWORD size = GetFileSize(f, nullptr), got = 0;
  std::vector<uint8_t> zip(size == INVALID_FILE_SIZE ? 0 : size);
  bool read = !zip.empty() && ReadFile(f, zip.data(), size, &got, nullptr) && got == size;
  CloseHandle(f);
  std::vector<uint8_t> exe = Stub();
  if (!read || !Relocate(&zip, static_cast<uint32_t>(exe.size()))) {
    standin::Journal("zip2exe", "not a ZIP archive: " + archive);
    return 3;
  }
  // resize and copy, not insert: gcc 12 at -O3 misreads the bounds of insert's copy of a short
  // stub and warns.
  const size_t stub_size = exe.size();
  exe.resize(stub_size + zip.size());
  std::memcpy(exe.data() + stub_size, zip.data(), zip.size());
  size_t slash = archive.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += ".EXE";
  HANDLE out = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  bool ok = WriteFile(out, exe.data(), static_cast<DWORD>(exe.size()), &written, nullptr) && written == exe.size();
  CloseHandle(out);
  if (!ok) DeleteFileA(name.c_str());
  standin::Journal("zip2exe", "wrote=[" + name + "]");
  return ok ? 0 : 4;
}
