// module_paths.cpp -- path arithmetic the format modules share.
#include "viewer/modules/common/module_paths.h"

#include "shared/device_names.h"

namespace tk::viewer {

// Pure text work on backslash-separated paths; none of it asks the disk whether a path exists. The
// folder helpers choose, split and cut output folders, while SafeRelativePath rebuilds a member's
// stored name from its parts so that it can be joined to such a folder. IsPlainPath and
// IsPlainName test a name by running it through SafeRelativePath, so a change to that rule also
// changes what they accept.
std::string AppendBackslash(const std::string& path) {
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

std::string FileNamePart(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DefaultOutputFolder(const std::string& record_folder, const std::string& archive) {
  if (!record_folder.empty()) return record_folder;
  size_t cut = archive.rfind('\\');
  if (cut == std::string::npos) return std::string();
  std::string folder = archive.substr(0, cut);
  // "C:\a.gz" is cut to "C:", which alone would mean the drive's current folder, so the root's
  // separator is put back.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

// "C:\a\b\" gives "C:\a" and "C:\a\b"; "C:\" gives no level at all.
std::vector<std::string> FolderLevels(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '\\' && p[p.size() - 2] != ':') p.pop_back();
  std::vector<std::string> levels;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '\\' || i == 0 || p[i - 1] == ':' || p[i - 1] == '\\') continue;
    levels.push_back(p.substr(0, i));
  }
  if (!p.empty() && (levels.empty() || levels.back() != p) && p.back() != '\\') levels.push_back(p);
  return levels;
}

std::string CutBrowseResult(const std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return path;
  // "C:\x" has its cut at 2 and gives "C:\", while "C:\a\x" gives "C:\a".
  if (cut < 3) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

bool SafeRelativePath(const std::string& stored, bool keep_folders, std::string* out) {
  size_t i = 0;
  if (stored.size() >= 2 && stored[1] == ':' &&
      ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z')))
    i = 2;
  std::vector<std::string> parts;
  std::string part;
  // Closes the part gathered so far; it also runs after the loop, because the last part has no
  // separator behind it.
  auto finish = [&]() -> bool {
    if (part == ".." || IsDeviceName(part)) return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (; i < stored.size(); ++i) {
    char c = stored[i];
    if (c == '/' || c == '\\') {
      if (!finish()) return false;
    } else {
      part += c == ':' ? '_' : c;
    }
  }
  if (!finish() || parts.empty()) return false;
  std::string joined;
  if (!keep_folders) {
    joined = parts.back();
  } else {
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) joined += '\\';
      joined += parts[k];
    }
  }
  *out = joined;
  return true;
}

bool IsPlainPath(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20) return false;
  std::string rel;
  // Anything the rule had to rewrite differs from the input: "a/b" comes back as "a\b" and is
  // refused.
  return SafeRelativePath(path, true, &rel) && rel == path;
}

bool IsPlainName(const std::string& name) { return name.find('\\') == std::string::npos && IsPlainPath(name); }

int PercentBarSplit(int width, int percent) {
  if (width <= 0 || percent <= 0) return 0;
  // Dividing by 99 fills the bar at 99 percent already; width 200 at 50 percent gives 101.
  long long split = static_cast<long long>(percent) * width / 99;
  return split > width ? width : static_cast<int>(split);
}

}  // namespace tk::viewer
