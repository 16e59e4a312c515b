// test_progman_standin.cpp -- the Program Manager stand-in reads execute strings as Program Manager
// does, so that the tests' verdict on what the link library sent means what it would there: a
// quoted argument keeps its brackets and commas, and a text that breaks the form is not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/progman/progman_commands.h"

using namespace standin::progman;

TEST(ProgmanStandIn, ReadsCommandsAsProgramManagerDoes) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> want;  // name, then the arguments; empty: refused
  } cases[] = {
      {"[creategroup( LB CheckOut,0 )]", {{"creategroup", "LB CheckOut", "0"}}},
      {"[AddItem(\"C:\\A [1]\\B,C.EXE\", \"B,C.EXE\" )]", {{"AddItem", "C:\\A [1]\\B,C.EXE", "B,C.EXE"}}},
      {" [deletegroup(LB CheckOut)] [ShowGroup(Main,1)]", {{"deletegroup", "LB CheckOut"}, {"ShowGroup", "Main", "1"}}},
      {"[ExitProgman]", {{"ExitProgman"}}},
      {"[AddItem(\"x,,)]", {}},
      {"[creategroup(a)", {}},
      {"creategroup(a)", {}},
      {"[AddItem(\"a\"b\")]", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<Command> got;
    bool ok = ParseCommands(c.text, &got);
    ASSERT_EQ(ok, !c.want.empty()) << c.text;
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      std::vector<std::string> flat = {got[i].name};
      flat.insert(flat.end(), got[i].args.begin(), got[i].args.end());
      EXPECT_EQ(flat, c.want[i]) << c.text;
    }
  }
}

TEST(ProgmanStandIn, KeepsGroupsAndAddsItemsToTheCurrentOne) {
  Groups g;
  EXPECT_FALSE(g.Run({"AddItem", {"C:\\A.EXE"}}));  // no group yet
  EXPECT_TRUE(g.Run({"CreateGroup", {"Tools"}}));
  EXPECT_TRUE(g.Run({"AddItem", {"C:\\BIN\\A.EXE"}}));
  EXPECT_TRUE(g.Run({"additem", {"C:\\B.TXT", "Notes"}}));
  ASSERT_NE(g.Find("TOOLS"), nullptr);
  EXPECT_EQ(g.GroupReply(*g.Find("tools")), "\"Tools\",Tools.GRP,2\r\n\"A.EXE\",\"C:\\BIN\\A.EXE\",,,0,0,0,0,0\r\n"
                                             "\"Notes\",\"C:\\B.TXT\",,,0,0,0,0,0\r\n");
  EXPECT_TRUE(g.Run({"DeleteGroup", {"Tools"}}));
  EXPECT_FALSE(g.Run({"AddItem", {"C:\\A.EXE"}}));  // its group is gone
  EXPECT_FALSE(g.Run({"DeleteGroup", {"Tools"}}));
  EXPECT_FALSE(g.Run({"Reload", {}}));
  EXPECT_EQ(g.GroupList(), "");
}
