// output_files.h -- the unzip engine's files: status queries, creating, writing and closing
// output files with the member's time and attributes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

#include "engines/unzip/extract/member_names.h"
#include "engines/unzip/extract/member_output.h"

struct FileStatus {
  uint16_t mode;      // 0x4000 directory or 0x8000 file, | 0x100, | 0x80 unless read-only
  uint32_t size;
  int64_t write_time; // seconds on the local clock at DOS resolution
};

// 0 found, -1 not found.
int StatFile(const char* name, FileStatus* status);

// Directory queries and creation for name mapping, relative to the current directory.
// Folders found or made in this run are remembered: the members of a folder come one after
// another, and each would query the same folders again.
class Win32MapFileSystem : public tk::MapFileSystem {
 public:
  int Probe(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;

 private:
  std::set<std::string> folders_;
};

// The open output file and the status line, behind the member output buffer.
class Win32OutputTarget : public tk::OutputTarget {
 public:
  bool WriteFile(const uint8_t* data, size_t size) override;
  void ShowStatusLine(const std::string& text) override;
  void ReportWriteFailure() override;
  void Pump() override;
};

// Creates (or truncates) the output name in the current directory; 0 ok, 1 failure (logged).
int CreateOutputFile(const std::string& output_name);
bool OutputFileOpen();
// Closes the output file and gives it the member's DOS time and attributes.
void CloseOutputFile(uint16_t dos_date, uint16_t dos_time, uint16_t dos_attributes, int quiet);
// Closes an output file left open (at the end of a call).
void AbandonOutputFile();
