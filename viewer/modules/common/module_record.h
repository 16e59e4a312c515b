// module_record.h -- the record every format-module export takes, the directory entry, and the codes between modules and callers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk::viewer {

// Pointers and window handles cross as raw 32-bit values: the record is laid out for the 32-bit
// callers. The native build keeps the same layout; only the Win32 layer turns them into pointers.
using Ptr32 = uint32_t;

constexpr size_t kPathField = 260;

#pragma pack(push, 1)
struct ModuleRecord {
  uint32_t reserved0;           // 0
  uint32_t save_folder;         // 4: on OK the chosen folder goes to the INI file
  uint32_t tar_create_dirs;     // 8: PMTAR32, box 202
  uint32_t overwrite;           // 12: box 151
  uint32_t ini_folder;          // 16: start from / write [Prismet] "outputpath"
  uint32_t caller20;            // 20
  uint32_t has_folders;         // 24: PMTAR32 lists a member with a folder
  uint32_t reserved28;          // 28
  uint32_t folder_only;         // 32: an existing output path must be a folder
  uint32_t reserved36;          // 36
  char command[kPathField];     // 40: PMLZH32's command for LHA.EXE
  char help_file[kPathField];   // 300
  char ini_file[kPathField];    // 560
  char output_folder[kPathField];  // 820
  char temp_folder[kPathField];    // 1080
  char archive[kPathField];        // 1340
  char list_file[kPathField];      // 1600
  uint8_t reserved1860[8];      // 1860
  Ptr32 owner;                  // 1868
  Ptr32 viewer_window;          // 1872
  uint32_t entry_count;         // 1876
  uint32_t caller1880;          // 1880
  uint32_t reserved1884;        // 1884
  uint32_t selection;           // 1888: SelectionMode
  uint32_t highlighted;         // 1892
  uint32_t lzh_create_dirs;     // 1896: PMLZH32, box 202
  uint32_t created_folder;      // 1900
  uint32_t tagged_count;        // 1904
  uint32_t reserved1908;        // 1908
  uint32_t caller1912;          // 1912
  uint8_t caller1916;           // 1916
  uint8_t reserved1917[67];     // 1917
  Ptr32 entries;                // 1984: ArchiveEntry array
};

struct ArchiveEntry {
  Ptr32 name;          // 0
  Ptr32 folder;        // 4
  char method[12];     // 8
  uint32_t ratio;      // 20
  uint32_t date;       // 24: Unix time (gzip, tar) or DOS date (LZH)
  uint32_t offset28;   // 28: tar data offset, LZH DOS time
  uint32_t size;       // 32
  uint32_t zero36;     // 36
  uint32_t crc16;      // 40: LZH
  uint32_t mark;       // 44: EntryMark
  uint32_t index;      // 48
  uint8_t reserved52[8];  // 52
  uint32_t encrypted;  // 60
};
#pragma pack(pop)

static_assert(offsetof(ModuleRecord, save_folder) == 4);
static_assert(offsetof(ModuleRecord, tar_create_dirs) == 8);
static_assert(offsetof(ModuleRecord, overwrite) == 12);
static_assert(offsetof(ModuleRecord, ini_folder) == 16);
static_assert(offsetof(ModuleRecord, caller20) == 20);
static_assert(offsetof(ModuleRecord, has_folders) == 24);
static_assert(offsetof(ModuleRecord, folder_only) == 32);
static_assert(offsetof(ModuleRecord, command) == 40);
static_assert(offsetof(ModuleRecord, help_file) == 300);
static_assert(offsetof(ModuleRecord, ini_file) == 560);
static_assert(offsetof(ModuleRecord, output_folder) == 820);
static_assert(offsetof(ModuleRecord, temp_folder) == 1080);
static_assert(offsetof(ModuleRecord, archive) == 1340);
static_assert(offsetof(ModuleRecord, list_file) == 1600);
static_assert(offsetof(ModuleRecord, owner) == 1868);
static_assert(offsetof(ModuleRecord, viewer_window) == 1872);
static_assert(offsetof(ModuleRecord, entry_count) == 1876);
static_assert(offsetof(ModuleRecord, caller1880) == 1880);
static_assert(offsetof(ModuleRecord, selection) == 1888);
static_assert(offsetof(ModuleRecord, highlighted) == 1892);
static_assert(offsetof(ModuleRecord, lzh_create_dirs) == 1896);
static_assert(offsetof(ModuleRecord, created_folder) == 1900);
static_assert(offsetof(ModuleRecord, tagged_count) == 1904);
static_assert(offsetof(ModuleRecord, caller1912) == 1912);
static_assert(offsetof(ModuleRecord, caller1916) == 1916);
static_assert(offsetof(ModuleRecord, entries) == 1984);
static_assert(sizeof(ModuleRecord) == 1988);

static_assert(offsetof(ArchiveEntry, folder) == 4);
static_assert(offsetof(ArchiveEntry, method) == 8);
static_assert(offsetof(ArchiveEntry, ratio) == 20);
static_assert(offsetof(ArchiveEntry, date) == 24);
static_assert(offsetof(ArchiveEntry, offset28) == 28);
static_assert(offsetof(ArchiveEntry, size) == 32);
static_assert(offsetof(ArchiveEntry, zero36) == 36);
static_assert(offsetof(ArchiveEntry, crc16) == 40);
static_assert(offsetof(ArchiveEntry, mark) == 44);
static_assert(offsetof(ArchiveEntry, index) == 48);
static_assert(offsetof(ArchiveEntry, encrypted) == 60);
static_assert(sizeof(ArchiveEntry) == 64);

// ModuleError: 0 success, else an index into the link library's table of module error texts.
enum ModuleError : uint32_t {
  kModuleOk = 0,
  kModuleCannotOpen = 1,
  kModuleNoLzhHeader = 3,   // an .EXE that holds no LZH header
  kModuleReadPastEnd = 17,  // a header runs past the end of the file
};

// SelectionMode; also the control ids of the three radio buttons of "UNZIPDLG".
enum SelectionMode : uint32_t { kSelectTagged = 117, kSelectHighlighted = 118, kSelectAll = 119 };

// EntryMark.
enum EntryMark : uint32_t { kMarkListed = 66, kMarkTagged = 77 };

// UnzipFiles' results.
enum UnzipFilesResult : int { kUnzipCancelled = 0, kUnzipDone = 1, kUnzipSettings = 2 };

// Private messages: the progress dialogs start their work from these; FolderChangedMessage.
constexpr unsigned kMsgGunzipStart = 1224;
constexpr unsigned kMsgUntarStart = 1524;
constexpr unsigned kFolderChangedMessage = 1241;

// The MIRRANECOMBO history messages (KVCTL32).
constexpr unsigned kComboSetIni = 1924;      // wParam INI path, lParam history name
constexpr unsigned kComboSetKeys = 1925;     // wParam key prefix, lParam entries
constexpr unsigned kComboAddCurrent = 1927;  // keeps the edit's text in the history
constexpr unsigned kComboLoad = 1928;        // fills the list from the INI file
constexpr unsigned kComboSetText = 1929;     // wParam the text to show

}  // namespace tk::viewer
