// engine_text.h -- what the manager adds to an unzip engine text as it calls the engine.
#pragma once

#include <string>

namespace mgr {

// The unzip engine's buffer for its extraction directory (a longer one refuses the call).
constexpr size_t kEngineDirectoryMax = 255;

// The text with the folder the engine extracts into as a token of its own ("|C:\OUT\"): the
// engine then writes where the operation chose, whatever is current while it works. Left as
// it is when the folder is not a full path ("X:\..." or "\\server\share..."), is too long for
// the engine, or the text names a folder already.
std::string WithExtractionFolder(const std::string& text, const std::string& folder);

}  // namespace mgr
