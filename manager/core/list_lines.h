// list_lines.h -- the fields of the tab-separated lines that every archive and directory list holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mgr {

// Field 0, the long name; nothing when the line holds no tab.
std::optional<std::string> GetLineName(const std::string& line);
// Field 1, the short name; nothing unless the line holds two tabs.
std::optional<std::string> GetLineShortName(const std::string& line);
// Field 2 (length) and field 3 (size) as decimal numbers; 0 unless the line holds three
// (or four) tabs, so a field that is not closed by a tab does not count.
int32_t GetLineLength(const std::string& line);
int32_t GetLineSize(const std::string& line);
// A name as a field of a line: a tab in it would shift every later field, and a line break
// would cut the line, so each becomes "?".
std::string FieldText(const std::string& name);
// The name a list shows and uses: the short or long field, the whole line when there is none.
std::string LineDisplayName(const std::string& line, bool short_names);

}  // namespace mgr
