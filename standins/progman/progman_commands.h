// progman_commands.h -- Program Manager's DDE execute strings read into commands, and the groups
// and items those commands make, for the Program Manager stand-in.
#pragma once

#include <string>
#include <vector>

namespace standin::progman {

struct Command {
  std::string name;               // as written: "creategroup", "AddItem", ...
  std::vector<std::string> args;  // unquoted; blanks around an unquoted argument dropped
};

// Reads "[name(arg,arg)][name]..." as Program Manager does: an argument is either quoted (any
// character but a double quote inside) or runs to the next ",", ")", "(", "[", "]" or quote.
// false, with nothing read, when the text does not follow that form.
bool ParseCommands(const std::string& text, std::vector<Command>* out);

struct Item {
  std::string command_line;
  std::string name;
};
struct Group {
  std::string name;
  std::vector<Item> items;
};

// The groups as Program Manager keeps them; names compare without regard to case.
class Groups {
 public:
  // Carries out one command: CreateGroup, ShowGroup, DeleteGroup, AddItem, DeleteItem,
  // ReplaceItem. false when Program Manager would refuse it (unknown command, missing argument,
  // no group to add to, no such group or item).
  bool Run(const Command& c);
  const Group* Find(const std::string& name) const;
  // The reply to a request for a group: its line ("name",file,count) and one line per item.
  std::string GroupReply(const Group& g) const;
  // The reply to a request for "Groups": every group's name on its own line.
  std::string GroupList() const;

 private:
  Group* FindMutable(const std::string& name);
  std::vector<Group> groups_;
  std::string current_;
};

}  // namespace standin::progman
