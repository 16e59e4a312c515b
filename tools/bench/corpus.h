// corpus.h -- the corpus folder's file names, in name order, for the benchmark tools.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> CorpusNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bench
