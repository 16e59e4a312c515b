// start_rules.cpp -- command-line archive names at start and on a hand-over.
#include "manager/core/start_rules.h"

#include "shared/wildcard.h"

namespace mgr {

// Pulls an archive name out of a command-line tail, sorts it by wildcard into what to open, and
// cuts out the folder to make current, with separate rules for a first start and for a hand-over.
std::string ArchiveNameFromTail(const std::string& tail) {
  size_t b = tail.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = tail.find_last_not_of(" \t");
  std::string name = tail.substr(b, e - b + 1);
  // The size test keeps a lone quote from counting as both ends of a pair.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

StartOpen ClassifyStartArgument(const std::string& name) {
  if (name.empty()) return StartOpen::kEmptyWindow;
  if (MatchWildcard(name.c_str(), "*.ZIP") || MatchWildcard(name.c_str(), "*.EXE")) return StartOpen::kZip;
  if (MatchWildcard(name.c_str(), "*.ARJ")) return StartOpen::kArj;
  return StartOpen::kInvalid;
}

HandOverOpen ClassifyHandedOver(const std::string& name) {
  if (name.empty()) return HandOverOpen::kNothing;
  if (MatchWildcard(name.c_str(), "*.ZIP")) return HandOverOpen::kZip;
  // The second pattern takes volume names such as "X.A01"; at a first start such a name is
  // kInvalid.
  if (MatchWildcard(name.c_str(), "*.ARJ") || MatchWildcard(name.c_str(), "*.A0?")) return HandOverOpen::kArj;
  return HandOverOpen::kNothing;
}

std::optional<std::string> StartFolder(const std::string& name) {
  size_t slash = name.find_last_of('\\');
  if (slash == std::string::npos) return std::nullopt;
  std::string dir = name.substr(0, slash);
  // "C:" alone means the drive's current directory, so "C:\X.ZIP" must give "C:\", while
  // "C:\ZIP\X.ZIP" gives "C:\ZIP".
  if (dir.find('\\') == std::string::npos && dir.size() >= 2 && dir[1] == ':') dir += '\\';
  return dir;
}

std::optional<std::string> HandOverFolder(const std::string& name) {
  size_t slash = name.find_last_of('\\');
  if (slash == std::string::npos) return std::nullopt;
  return name.substr(0, slash + 1);
}

}  // namespace mgr
