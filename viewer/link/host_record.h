// host_record.h -- the outside file manager's HostRecord as the link library reads and writes it,
// and the codes that cross between them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/modules/common/module_record.h"

namespace tk::viewer {

// ArchiveType.
enum ArchiveType : uint32_t {
  kTypeZip = 100,
  kTypeLzh = 101,
  kTypeCannotOpen = 103,
  kTypeGzip = 104,
  kTypeUnknown = 108,
  kTypeTar = 109,
};

// HostOperation (host offset 112).
enum HostOperation : uint32_t { kOpSendToFolder = 201, kOpMove = 202 };

// SelectionMode as the host keeps it: all is 258 here, not the modules' 119.
enum HostSelection : uint32_t { kHostTagged = 117, kHostHighlighted = 118, kHostAll = 258 };

// The host's own entry marks.
enum HostMark : uint32_t { kHostMarkTagged = 200, kHostMarkDone = 201 };

// ExtractMode (third argument of KVExtract).
enum ExtractMode : uint32_t { kExtractWork = 500, kExtractScan = 600, kExtractCheckOut = 700 };

// ContextCommand (result of ShowContextMenu).
enum ContextCommand : int {
  kContextNone = 0,
  kContextView = 1,
  kContextExtract = 2,
  kContextDelete = 4,
  kContextOpen = 18,
  kContextScan = 44,
  kContextCheckOut = 45,
};

#pragma pack(push, 1)
struct HostRecord {
  uint8_t reserved0[24];
  Ptr32 main_window;         // 24: owner of every dialog and box; receives FolderChangedMessage
  uint8_t reserved28[56];
  uint32_t dynazip_value;    // 84: handed to DynaZip at DunzipCommand offset 32
  uint8_t reserved88[20];
  uint32_t entry_count;      // 108
  uint32_t operation;        // 112: HostOperation
  uint8_t reserved116[52];
  uint32_t tagged_count;     // 168
  uint32_t highlighted;      // 172
  uint32_t selection;        // 176: HostSelection
  uint8_t reserved180[8];
  uint32_t archive_type;     // 188
  uint8_t reserved192[2];
  uint16_t capacity;         // 194: entries the array holds
  uint8_t reserved196[8];
  uint32_t unzip_marks;      // 204: 1 while KVUnzip extracts (tagged entries are marked done)
  uint8_t reserved208[4];
  uint32_t overwrite;        // 212
  uint32_t create_folders;   // 216: create the folders stored in the archive
  uint8_t reserved220[20];
  char archive[kPathField];      // 240
  uint8_t reserved500[92];
  char destination[kPathField];  // 592
  uint8_t reserved852[520];
  Ptr32 entries;             // 1372: ArchiveEntry array on the process heap
};
#pragma pack(pop)

static_assert(offsetof(HostRecord, main_window) == 24);
static_assert(offsetof(HostRecord, dynazip_value) == 84);
static_assert(offsetof(HostRecord, entry_count) == 108);
static_assert(offsetof(HostRecord, operation) == 112);
static_assert(offsetof(HostRecord, tagged_count) == 168);
static_assert(offsetof(HostRecord, highlighted) == 172);
static_assert(offsetof(HostRecord, selection) == 176);
static_assert(offsetof(HostRecord, archive_type) == 188);
static_assert(offsetof(HostRecord, capacity) == 194);
static_assert(offsetof(HostRecord, unzip_marks) == 204);
static_assert(offsetof(HostRecord, overwrite) == 212);
static_assert(offsetof(HostRecord, create_folders) == 216);
static_assert(offsetof(HostRecord, archive) == 240);
static_assert(offsetof(HostRecord, destination) == 592);
static_assert(offsetof(HostRecord, entries) == 1372);
static_assert(sizeof(HostRecord) == 1376);

}  // namespace tk::viewer
