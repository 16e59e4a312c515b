// test_tveng_strings.cpp -- the scrambled string table (made at build time by the table tool,
// read here by the engine's own scrambler) and the scrambler itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "installer/engine/base/maton.h"
#include "installer/engine/base/tmsg.h"

namespace {

TEST(TvengStrings, TableReadsBackThroughTheEngineScrambler) {
  EXPECT_NE(kStringTableReady, unsigned(tar_string_table[0] | tar_string_table[1] << 8)) << "stored scrambled";
  const char word[] = "Continue";
  EXPECT_EQ(tar_string_table + 50, std::search(tar_string_table, tar_string_table + 50, word, word + 8));
  EXPECT_STREQ("Continue ?", tar_get_table_string(tar_string_table, 2));
  EXPECT_EQ(kStringTableReady, unsigned(tar_string_table[0] | tar_string_table[1] << 8));
  // A second lookup must not scramble the table again.
  EXPECT_STREQ("Vantor Setup", tar_get_table_string(tar_string_table, 0));
  EXPECT_STREQ("Enter input", tar_get_table_string(tar_string_table, 1));
  EXPECT_STREQ("", tar_get_table_string(tar_string_table, 999));
}

TEST(TvengStrings, ScramblerIsItsOwnInverseAndDependsOnTheKey) {
  const std::string plain = "Insert disk %s %s -- a text of the program, and some more of it.";
  unsigned char data[128];
  memcpy(data, plain.data(), plain.size());
  unsigned char key[14] = "Vantor-1996";
  maton_crypt(data, plain.size(), key, 11);
  EXPECT_NE(0, memcmp(data, plain.data(), plain.size()));
  unsigned char other[128];
  memcpy(other, plain.data(), plain.size());
  unsigned char key2[14] = "Vantor-1997";
  maton_crypt(other, plain.size(), key2, 11);
  EXPECT_NE(0, memcmp(data, other, plain.size())) << "another key, another keystream";
  maton_crypt(data, plain.size(), key, 11);
  EXPECT_EQ(0, memcmp(data, plain.data(), plain.size()));
}

}  // namespace
