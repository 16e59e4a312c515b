// member_out.h -- what the ARC and LZH stand-ins share: their CRC-16, reading an archive whole
// and writing one member into the target folder (plain names only: none that leaves it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// CRC-16 of ARC and LZH: polynomial 0xA001 (reflected), starting from 0.
inline uint16_t Crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr), got = 0;
  out->resize(size);
  bool ok = size == INVALID_FILE_SIZE ? false : (size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size));
  CloseHandle(f);
  return ok;
}

// A stored name that stays inside the target folder: no folders, drives or "..".
inline bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// Writes the member into folder (created when missing), replacing a file of that name.
inline bool WriteMember(const std::string& folder, const std::string& name, const uint8_t* data, size_t size) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  if (!dir.empty()) CreateDirectoryA(dir.c_str(), nullptr);
  HANDLE f = CreateFileA((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = size == 0 || (WriteFile(f, data, static_cast<DWORD>(size), &put, nullptr) && put == size);
  CloseHandle(f);
  return ok;
}

// The words of a command line after the program's own name (no quoting: DOS lines carry none).
inline std::vector<std::string> Words(const char* line) {
  std::vector<std::string> w;
  std::string s = line ? line : "";
  size_t i = 0;
  if (!s.empty() && s[0] == '"') i = s.find('"', 1) == std::string::npos ? s.size() : s.find('"', 1) + 1;
  else i = s.find(' ') == std::string::npos ? s.size() : s.find(' ');
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t end = s.find(' ', i);
    if (end == std::string::npos) end = s.size();
    if (end > i) w.push_back(s.substr(i, end - i));
    i = end;
  }
  return w;
}

}  // namespace standin
