// dynazip_records.h -- the command records of DynaZip's dunzip and dzip, byte for byte, their
// default set-up, and the file-list and status texts that travel with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk::dynazip {

// Pointers and callbacks cross as 32-bit values: the records are laid out for 32-bit callers.
using Ptr32 = uint32_t;

enum DunzipFunction : uint32_t { kDunzipCount = 1, kDunzipExtract = 8, kDunzipDefault = 9 };
enum DzipFunction : uint32_t { kDzipDelete = 2, kDzipDefault = 6 };

constexpr uint32_t kDunzipCommandSize = 142;
constexpr uint32_t kDzipCommandSize = 188;

// The message code that MessageDisplay answers 0 without a box.
constexpr int kMessageQuiet = 13;

#pragma pack(push, 1)
struct DunzipCommand {
  uint32_t size;            // 0: 142
  uint32_t function;        // 4: 1 count, 8 extract (default 9)
  Ptr32 archive;            // 8: archive path
  uint32_t reserved12;      // 12
  Ptr32 file_list;          // 16: the names to take (BuildFileList's text, or "*.*")
  uint32_t reserved20;      // 20: default all bits set
  Ptr32 destination;        // 24: destination folder
  uint32_t reserved28;      // 28
  uint32_t host_value;      // 32: the HostRecord's value at offset 84
  uint32_t no_overwrite;    // 36: 1 keeps existing files
  uint32_t reserved40;      // 40
  uint32_t reserved44;      // 44
  uint32_t no_folders;      // 48: 1 drops the stored folders (default 1)
  uint32_t reserved52;      // 52: default 1
  uint32_t reserved56;      // 56: default 1
  Ptr32 minor_callback;     // 60: (name or null, percent, data)
  Ptr32 minor_data;         // 64
  Ptr32 major_callback;     // 68: (status text, x, y) -> nonzero asks DynaZip to stop
  Ptr32 major_data;         // 72
  uint32_t count;           // 76: out, the member count of function 1
  uint8_t reserved80[12];   // 80
  uint32_t has_password;    // 92
  Ptr32 password;           // 96
  Ptr32 message_callback;   // 100: (code, style, x, y, text, z, data) -> the box's answer
  Ptr32 message_data;       // 104
  uint16_t reserved108;     // 108
  uint8_t reserved110[32];  // 110
};

struct DzipCommand {
  uint32_t size;            // 0: 188
  uint32_t function;        // 4: 2 delete the listed members (default 6)
  Ptr32 archive;            // 8
  Ptr32 file_list;          // 12
  uint8_t reserved16[24];   // 16
  uint32_t reserved40;      // 40: default 5
  uint32_t reserved44;      // 44: default 1
  uint8_t reserved48[100];  // 48
  Ptr32 message_callback;   // 148
  Ptr32 message_data;       // 152
  uint16_t reserved156;     // 156
  uint16_t reserved158;     // 158
  uint8_t reserved160[28];  // 160
};
#pragma pack(pop)

static_assert(offsetof(DunzipCommand, function) == 4);
static_assert(offsetof(DunzipCommand, archive) == 8);
static_assert(offsetof(DunzipCommand, file_list) == 16);
static_assert(offsetof(DunzipCommand, reserved20) == 20);
static_assert(offsetof(DunzipCommand, destination) == 24);
static_assert(offsetof(DunzipCommand, host_value) == 32);
static_assert(offsetof(DunzipCommand, no_overwrite) == 36);
static_assert(offsetof(DunzipCommand, no_folders) == 48);
static_assert(offsetof(DunzipCommand, minor_callback) == 60);
static_assert(offsetof(DunzipCommand, major_callback) == 68);
static_assert(offsetof(DunzipCommand, count) == 76);
static_assert(offsetof(DunzipCommand, has_password) == 92);
static_assert(offsetof(DunzipCommand, password) == 96);
static_assert(offsetof(DunzipCommand, message_callback) == 100);
static_assert(offsetof(DunzipCommand, reserved108) == 108);
static_assert(offsetof(DunzipCommand, reserved110) == 110);
static_assert(sizeof(DunzipCommand) == kDunzipCommandSize);
static_assert(offsetof(DzipCommand, file_list) == 12);
static_assert(offsetof(DzipCommand, reserved40) == 40);
static_assert(offsetof(DzipCommand, reserved44) == 44);
static_assert(offsetof(DzipCommand, message_callback) == 148);
static_assert(offsetof(DzipCommand, message_data) == 152);
static_assert(offsetof(DzipCommand, reserved156) == 156);
static_assert(offsetof(DzipCommand, reserved160) == 160);
static_assert(sizeof(DzipCommand) == kDzipCommandSize);

// Clears the record and writes its defaults: 142 at 0, 9 at 4, all bits at 20, 1 at 48, 52, 56.
void InitDunzipCommand(DunzipCommand* c);
// Clears the record and writes its defaults: 188 at 0, 6 at 4, 5 at 40, 1 at 44.
void InitDzipCommand(DzipCommand* c);

// The records' bytes, as the libraries receive them (for journals and tests).
std::vector<uint8_t> RecordBytes(const DunzipCommand& c);
std::vector<uint8_t> RecordBytes(const DzipCommand& c);
std::string HexBytes(const std::vector<uint8_t>& bytes);

// One entry as the file list names it.
struct ListedEntry {
  std::string name;
  std::string folder;  // a first byte that is a blank or a control character means none
};

// One name of the file list: a double quote, the folder, "/", the name and a double quote (or
// quote, name, quote without a folder); quoted, it names that one member only. false when a double quote or a control character in the
// name or folder would end the quoted name early and change what the list selects.
bool QuoteListName(const ListedEntry& e, std::string* out);

// The names of a file list: quoted names, or bare words, separated by blanks. "*.*" stays a word.
std::vector<std::string> ParseFileList(const std::string& text);
// The same names, each with whether it was quoted: a quoted name names one member exactly, even
// when it holds "*" or "?" (a member may be called "a*"); only a bare word is a pattern.
struct ListName {
  std::string text;
  bool quoted = false;
};
std::vector<ListName> ParseListNames(const std::string& text);
// Whether a name of the file list takes the member of this stored name, as both libraries read
// it: a quoted name, or a bare word without "*" or "?", takes the member of exactly that name
// ("/" and "\" alike, without regard to case); only a bare word with "*" or "?" is a pattern.
bool ListNameTakes(const ListName& listed, const std::string& stored);

// The total number of files in a major status text: the number after its last blank (at most
// 11 characters are read); 0 when the text has no blank.
int MajorStatusTotal(const std::string& text);

// The overall bar of the extraction dialog: at the start of file `begun` (counted from 1) and
// within it at `percent`; -1 when the total is 0 and the bar stays unpainted.
int OverallPercent(int begun, int percent, int total);

}  // namespace tk::dynazip
