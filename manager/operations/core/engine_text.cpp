// engine_text.cpp -- the extraction folder token of the unzip engine's text.
#include "manager/operations/core/engine_text.h"

namespace mgr {
namespace {

bool FullPath(const std::string& p) {
  const bool drive = p.size() >= 3 && p[1] == ':' && p[2] == '\\' &&
                     ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  return drive || (p.size() > 2 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\');
}

// A token that ends in "\": the engine reads it as its directory. Quoted names are members.
bool NamesFolder(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    std::string token = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    size_t b = token.find_first_not_of(' ');
    if (b != std::string::npos) {
      token = token.substr(b);
      if (token[0] != '-' && token[0] != '@' && token[0] != '"' && token.back() == '\\') return true;
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

}  // namespace

std::string WithExtractionFolder(const std::string& text, const std::string& folder) {
  std::string dir = folder;
  if (!FullPath(dir) || dir.find('|') != std::string::npos || NamesFolder(text)) return text;
  if (dir.back() != '\\') dir += '\\';
  if (dir.size() - 1 > kEngineDirectoryMax) return text;
  return text + "|" + dir;
}

}  // namespace mgr
