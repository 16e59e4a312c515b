// found_names.cpp -- the sorted list of found files.
#include "engines/zip/scan/found_names.h"

#include <utility>

namespace tk::zip {

int CompareNoCaseAscii(const char* a, const char* b) {
  auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  for (;; ++a, ++b) {
    int d = up(static_cast<unsigned char>(*a)) - up(static_cast<unsigned char>(*b));
    if (d || !*a) return d;
  }
}

void FoundNameList::Insert(FoundName name) {
  // Names mostly come in order, a folder's listing being sorted on most systems: one behind
  // the last goes to the end without a search, and each comparison is a call to the system.
  if (!names_.empty() && names_.key_comp()(*names_.rbegin(), name)) {
    names_.insert(names_.end(), std::move(name));
    return;
  }
  // The hint is the first equal name, so the new one lands in front of its equals.
  const_iterator first_equal = names_.lower_bound(name);
  names_.insert(first_equal, std::move(name));
}

}  // namespace tk::zip
