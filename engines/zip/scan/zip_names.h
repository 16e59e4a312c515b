// zip_names.h -- the zip engine's names: entry names from disk names and back, base names,
// and the attribute tests and values of found files.
#pragma once

#include <cstdint>
#include <string>

namespace tk::zip {

// File attribute bits as the system reports them.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;

// The name an archive stores for a disk name: a leading drive ("C:") and every leading "\"
// and "/" go; without stored paths only the base name stays; "\" become "/"; case is kept.
// With stored paths, "." and ".." parts are resolved and never stored, so that no entry
// name can lead out of the folder it is extracted into; doubled separators count as one.
std::string ExternalToInternalName(const std::string& disk_name, bool store_paths);

// The disk name of an entry name: "/" become "\".
std::string InternalToExternalName(const std::string& entry_name);

// The part behind the last "\" or "/", or the whole path when it has neither.
std::string GetBaseName(const std::string& path);

// Where the last folder that two names share ends: the position of the last "\" or "/" in
// their common start, looked at only as far as it is plain ASCII (so that no double-byte
// character is cut); 0 when they share none. The rests begin with that separator. Comparing
// the rests orders the names as comparing them whole does, for a comparison that weighs a
// name character by character, and costs far less for long paths.
size_t SharedFolderLength(const char* a, const char* b);

// True when the text holds "*" or "?".
bool HasWildcards(const std::string& text);

// Whether a scan takes an item with these attributes: never a directory; hidden and system
// files only with the hidden-and-system option (always on). Attribute bits beyond the DOS
// ones (compressed, not indexed, ...) never keep a file out.
bool TakesFile(uint32_t attributes, bool include_hidden_system);

// The single DOS attribute value an entry records: 0x04 system, else 0x02 hidden, else 0x01
// read-only, else 0x10 directory, else 0x20 archive; an attribute word of 0 counts as archive.
// none_of_these is returned when the word has none of those bits.
uint32_t DosAttributeValue(uint32_t attributes, uint32_t none_of_these);

}  // namespace tk::zip
