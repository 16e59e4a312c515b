// output_files.h -- the unzip engine's files: status queries, creating, writing and closing
// output files with the member's time and attributes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

#include "engines/unzip/extract/extract_files.h"
#include "engines/unzip/extract/member_names.h"
#include "engines/unzip/extract/member_output.h"

struct FileStatus {
  uint16_t mode;      // 0x4000 directory or 0x8000 file, | 0x100, | 0x80 unless read-only
  uint32_t size;
  int64_t write_time; // seconds on the local clock at DOS resolution
};

// 0 found, -1 not found.
int StatFile(const char* name, FileStatus* status);

// The full path of an output name (or a directory of one) in the run's extraction folder, which
// is fixed at the start of the call: never the process's current directory of the moment,
// which the caller's other windows may move while the run pumps messages or asks.
std::string OutputPath(const std::string& name);

// Directory queries and creation for name mapping, in the extraction folder.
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

// Opens the output for a member to be written as output_name in the extraction folder: a new
// file under that name, or for a file that is there already a new one beside it, which takes
// the old one's place only when it is whole and checked. 0 ok, 1 failure (logged).
int CreateOutputFile(const std::string& output_name);
bool OutputFileOpen();
// Closes the output and gives it the member's DOS time and attributes. A whole output replaces
// the file it was written for; any other leaves that file as it was, and a new file cut short
// goes. false when a whole output cannot take its place (logged).
bool CloseOutputFile(uint16_t dos_date, uint16_t dos_time, uint16_t dos_attributes, int quiet, tk::OutputEnd end);
// Closes an output left open (at the end of a call) as cut short.
void AbandonOutputFile();
