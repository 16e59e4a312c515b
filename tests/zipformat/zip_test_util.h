// zip_test_util.h -- helpers of the directory tests: a message-capturing sink, an archive builder, a lister.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engines/common/zipformat/zip_records.h"
#include "engines/unzip/zipdir/zip_reader.h"

namespace zt {

using tk::unzip::DirMessage;

std::vector<uint8_t> ReadFileBytes(const std::string& path);  // empty when missing
bool FileExists(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);

// Keeps every message and comment piece the reader gives.
class CaptureSink : public tk::unzip::DirectorySink {
 public:
  void Report(const DirMessage& m) override { messages.push_back(m); }
  void ShowComment(const std::string& piece) override { comment_pieces.push_back(piece); }
  void Pump() override { ++pumps; }
  std::vector<int> Ids() const;
  std::string Comment() const;  // the pieces joined
  const DirMessage* Find(int id) const;

  std::vector<DirMessage> messages;
  std::vector<std::string> comment_pieces;
  int pumps = 0;
};

// An archive for tests, stored members only; the records come from the zipformat serializers.
struct TestMember {
  std::string name;
  std::string data;
  uint16_t flags = 0;
  bool descriptor = false;      // flag bit 3, zero sizes and CRC in the local header, descriptor behind
  std::string local_extra;
  std::string central_extra;
  std::string comment;
  uint16_t version_made_by = 20;
  uint16_t date = 0x2EEE;       // 2003-07-14
  uint16_t time = 0x90EF;       // 18:07:30
};

inline TestMember Stored(std::string name, std::string data) {
  TestMember m;
  m.name = std::move(name);
  m.data = std::move(data);
  return m;
}

struct TestArchive {
  std::string preamble;
  bool offsets_count_preamble = true;  // false: offsets as if the preamble were not there
  std::vector<TestMember> members;
  std::string comment;
};

struct Layout {
  std::vector<size_t> local;    // file offset of each local header
  std::vector<size_t> central;  // file offset of each central header
  size_t central_start = 0;
  size_t end_record = 0;
};

std::vector<uint8_t> BuildArchive(const TestArchive& a, Layout* layout = nullptr);

// Little-endian patch of a field into an archive.
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v);
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v);

// One member as a full run of the directory reader saw it.
struct ListedMember {
  tk::unzip::CentralEntry central;
  std::vector<uint8_t> central_extra;
  std::string comment;  // read back at central.comment_offset
  int local_result = -1;
  tk::unzip::LocalEntry local;
  std::vector<uint8_t> local_extra;
};

struct Listing {
  int result = -1;
  int64_t extra_bytes = 0;
  std::vector<ListedMember> members;
  CaptureSink sink;
};

// ProcessZipFileCore with a hand-over that walks the directory and opens each local header.
Listing ListArchive(const std::vector<uint8_t>& bytes, const tk::unzip::ZipDirOptions& options = {},
                    const std::string& path = "TEST.ZIP");

// The member's data as its byte range gives it, checked against its CRC and size: stored data
// directly, deflated data through zlib when the test has it. "" when it matches, "skip" for a
// method the test cannot decode, else what is wrong.
std::string CheckMemberData(const std::vector<uint8_t>& bytes, const ListedMember& m);

}  // namespace zt
