// progman_commands.cpp -- Program Manager's DDE commands read and carried out over plain groups.
#include "standins/progman/progman_commands.h"

#include <cstring>

namespace standin::progman {
namespace {

// Folds only the ASCII letters, so "Main" equals "MAIN" while other bytes must match exactly,
// whatever the locale.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

void SkipBlanks(const std::string& s, size_t* i) {
  while (*i < s.size() && (s[*i] == ' ' || s[*i] == '\t' || s[*i] == '\r' || s[*i] == '\n')) ++*i;
}

// Strips spaces only, not tabs or line ends; a string of nothing but spaces becomes empty.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

bool ParseCommands(const std::string& text, std::vector<Command>* out) {
  // Commands are collected here and reach *out only on success, so an error in a later command
  // leaves the caller's vector untouched.
  std::vector<Command> got;
  size_t i = 0;
  SkipBlanks(text, &i);
  while (i < text.size()) {
    if (text[i] != '[') return false;
    ++i;
    SkipBlanks(text, &i);
    // A NUL ends the name below as well, because strchr also finds the terminator of its own set.
    Command c;
    while (i < text.size() && !std::strchr(" ,()[]\"", text[i])) c.name += text[i++];
    if (c.name.empty()) return false;
    SkipBlanks(text, &i);
    if (i < text.size() && text[i] == '(') {
      ++i;
      for (;;) {
        SkipBlanks(text, &i);
        std::string arg;
        if (i < text.size() && text[i] == '"') {
          size_t end = text.find('"', i + 1);
          if (end == std::string::npos) return false;
          // Takes the text between the quotes untrimmed: with quotes at 4 and 7, it copies 2
          // characters from 5.
          arg = text.substr(i + 1, end - i - 1);
          i = end + 1;
        } else {
          while (i < text.size() && !std::strchr(",()[]\"", text[i])) arg += text[i++];
          arg = Trimmed(arg);
        }
        SkipBlanks(text, &i);
        if (i >= text.size()) return false;
        if (text[i] == ',') {
          c.args.push_back(arg);
          ++i;
          continue;
        }
        // Only a comma or a closing parenthesis may follow an argument, so text straight after a
        // closing quote makes the whole string malformed.
        if (text[i] != ')') return false;
        // "()" carries no argument; "(a)" and "(a,)" do.
        if (!arg.empty() || !c.args.empty()) c.args.push_back(arg);
        ++i;
        break;
      }
    }
    SkipBlanks(text, &i);
    if (i >= text.size() || text[i] != ']') return false;
    ++i;
    got.push_back(c);
    SkipBlanks(text, &i);
    // A NUL after a complete command ends the text; what follows it is ignored.
    if (i < text.size() && text[i] == 0) break;
  }
  if (got.empty()) return false;
  *out = got;
  return true;
}

// The pointer leads into groups_ and holds only until a group is added or erased, which is why the
// current group is remembered by name.
Group* Groups::FindMutable(const std::string& name) {
  for (Group& g : groups_)
    if (SameName(g.name, name)) return &g;
  return nullptr;
}

const Group* Groups::Find(const std::string& name) const {
  for (const Group& g : groups_)
    if (SameName(g.name, name)) return &g;
  return nullptr;
}

bool Groups::Run(const Command& c) {
  // A missing first argument and an empty one are treated alike.
  const std::string first = c.args.empty() ? std::string() : c.args[0];
  if (SameName(c.name, "CreateGroup")) {
    if (first.empty()) return false;
    // Creating a group that exists keeps its items and just makes it current.
    if (!FindMutable(first)) groups_.push_back({first, {}});
    current_ = first;
    return true;
  }
  if (SameName(c.name, "ShowGroup")) {
    if (!FindMutable(first)) return false;
    current_ = first;
    return true;
  }
  if (SameName(c.name, "DeleteGroup")) {
    for (size_t i = 0; i < groups_.size(); ++i)
      if (SameName(groups_[i].name, first)) {
        groups_.erase(groups_.begin() + long(i));
        // With no current group, item commands are refused until CreateGroup or ShowGroup names
        // one. The empty name matches no group, since CreateGroup refuses it.
        if (SameName(current_, first)) current_.clear();
        return true;
      }
    return false;
  }
  Group* g = FindMutable(current_);
  if (SameName(c.name, "AddItem")) {
    if (!g || first.empty()) return false;
    std::string name = c.args.size() > 1 ? c.args[1] : std::string();
    // Without a name the item takes the last path part of its command line: "C:\APP\RUN.EXE"
    // becomes "RUN.EXE".
    if (name.empty()) {
      size_t cut = first.find_last_of("\\/");
      name = cut == std::string::npos ? first : first.substr(cut + 1);
    }
    g->items.push_back({first, name});
    return true;
  }
  // Both commands remove the first item of that name from the current group. ReplaceItem adds
  // nothing itself; a later AddItem appends the new item at the end.
  if (SameName(c.name, "DeleteItem") || SameName(c.name, "ReplaceItem")) {
    if (!g) return false;
    for (size_t i = 0; i < g->items.size(); ++i)
      if (SameName(g->items[i].name, first)) {
        g->items.erase(g->items.begin() + long(i));
        return true;
      }
    return false;
  }
  return false;
}

// The file name is made from the group name, so an empty group Main gives "Main",Main.GRP,0. The
// item fields after the command line are fixed text, as no icon or position is stored.
std::string Groups::GroupReply(const Group& g) const {
  std::string r = "\"" + g.name + "\"," + g.name + ".GRP," + std::to_string(g.items.size()) + "\r\n";
  for (const Item& i : g.items) r += "\"" + i.name + "\",\"" + i.command_line + "\",,,0,0,0,0,0\r\n";
  return r;
}

std::string Groups::GroupList() const {
  std::string r;
  for (const Group& g : groups_) r += g.name + "\r\n";
  return r;
}

}  // namespace standin::progman
