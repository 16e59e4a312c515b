// test_zip_fixtures.cpp -- every member of the real archives decodes to its size and CRC, and to the reference contents.
//
// The pkzip set was made by the period program with every method it had; PKZ204E0.ZIP stores the
// same files, so its members are the expected contents. The other set holds the TESTDAT files.
#include <gtest/gtest.h>

#include <map>

#include "codec_test_util.h"
#include "engines/unzip/codec/explode.h"
#include "test_paths.h"

namespace {

using namespace codec_test;

std::string Dir(const char* sub) { return JoinPath(TK_FIXTURES_DIR, sub); }

std::map<std::string, Bytes> StoredReference() {
  std::map<std::string, Bytes> ref;
  Bytes zip = ReadFile(JoinPath(Dir("zip/pkzip"), "PKZ204E0.ZIP"));
  for (const auto& m : WalkLocalHeaders(zip)) ref[m.name] = Bytes(m.data, m.data + m.csize);
  for (const auto& name : ListFiles(Dir("text"))) ref[name] = ReadFile(JoinPath(Dir("text"), name));
  return ref;
}

struct Tally {
  std::map<int, int> by_method;
};

void CheckArchive(const std::string& path, const std::map<std::string, Bytes>& ref, size_t piece, Tally* tally) {
  Bytes zip = ReadFile(path);
  std::vector<LocalMember> members = WalkLocalHeaders(zip);
  if (zip.empty()) return;  // EMPTY.ZIP
  ASSERT_FALSE(members.empty()) << path;
  for (const auto& m : members) {
    SCOPED_TRACE(path + " : " + m.name + " method " + std::to_string(m.method));
    Bytes out;
    if (m.method == 0) {
      out.assign(m.data, m.data + m.csize);
    } else {
      Decoded d = DecodeMethod(m.method, m.flags, m.data, m.csize, m.usize, piece);
      // Explode may report compressed bytes left over; that is no error.
      int ok = m.method == 6 && d.result == tk::unzip::kExplodeLeftOver ? 0 : d.result;
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(d.live_blocks, 0);
      EXPECT_TRUE(d.messages.empty());
      out = std::move(d.out);
      ++tally->by_method[m.method];
    }
    EXPECT_EQ(out.size(), m.usize);
    EXPECT_EQ(Crc(out), m.crc);
    auto it = ref.find(m.name);
    if (it != ref.end()) EXPECT_TRUE(out == it->second) << "contents differ from the reference";
  }
}

TEST(ZipFixtures, EveryMemberOfEveryArchiveDecodesWithItsCrc) {
  const auto ref = StoredReference();
  ASSERT_EQ(ref.count("TEST.EXE"), 1u);
  Tally tally;
  for (const char* sub : {"zip/pkzip", "zip/other"}) {
    auto names = ListFiles(Dir(sub));
    ASSERT_FALSE(names.empty()) << sub;
    for (const auto& n : names) CheckArchive(JoinPath(Dir(sub), n), ref, SIZE_MAX, &tally);
  }
  // Every decoder met real data.
  for (int method : {1, 2, 3, 4, 5, 6, 8}) EXPECT_GT(tally.by_method[method], 0) << "method " << method;
}

// The engine hands the decoders archive data in 2,048-byte pieces; the smaller archives are also
// served a byte at a time, so every refill boundary is met.
TEST(ZipFixtures, SmallPiecesGiveTheSameData) {
  const auto ref = StoredReference();
  Tally tally;
  for (const char* name : {"HWSHRINK.ZIP", "HWREDUCE.ZIP", "HWIMPODE.ZIP", "example-s.zip", "example-r.zip",
                           "example-i.zip"})
    CheckArchive(JoinPath(Dir("zip/other"), name), ref, 1, &tally);
  CheckArchive(JoinPath(Dir("zip/pkzip"), "PKZ204EN.ZIP"), ref, 2048, &tally);
  CheckArchive(JoinPath(Dir("zip/pkzip"), "PKZ80B2.ZIP"), ref, 2048, &tally);
}

// PKZ110's TEST.EXE is the one imploded member above 200,000 compressed bytes.
TEST(ZipFixtures, DistanceLookupWidthFollowsTheCompressedSize) {
  EXPECT_EQ(tk::unzip::ExplodeDistanceWidth(200000), 7u);
  EXPECT_EQ(tk::unzip::ExplodeDistanceWidth(200001), 8u);
}

}  // namespace
