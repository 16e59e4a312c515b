// tar_pass.h -- what a pass is given: the operation's mode word and record, the pass function,
// and the pass object (TARSUGARCOM) whose own operations open the volumes and take the members.
#pragma once

#include <cstdint>

#include "installer/engine/base/tobject.h"

class TARFILE;
class TAR_FILELIST;
class TAR_FILE_STREAM;
struct FindRecord;

// Operation modes.
constexpr uint32_t kOpSelect = 0x01;        // low byte 1: members pass selected_file first
constexpr uint32_t kOpKeepOpen = 0x200;
constexpr uint32_t kOpQuiet = 0x400;
constexpr uint32_t kOpAccessWrite = 0x02;   // low byte 2: the archive is written
constexpr uint32_t kOpCreate = 0x10000;     // add the disk files the arguments name
constexpr uint32_t kOpCopyMove = 0x20000;   // copy (extra's first word 6) or move them
constexpr uint32_t kOpExec = 0x40000;       // run extra's command for each of them
constexpr uint32_t kOpExtract = 0x80000;
constexpr uint32_t kOpUpdate = 0x100000;
constexpr uint32_t kOpAdd = 0x110000;       // add, asking first when the archive exists
constexpr uint32_t kOpTest = 0x280000;
constexpr uint32_t kOpTree = 0x2000000;     // with extract: the archive is a catalogue node
constexpr uint32_t kOpClassMask = 0x00FF0000;

// The operation record that pass functions receive.
struct TarOperationRecord {
  char** arguments;
  uint32_t mode;
  const char* archive_name;
};

// A pass function: 0 go on, non-zero stop.
typedef int (*tar_pass_function)(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);

// The pass base: a pass object that opens each volume itself and takes each member (the update
// pipeline's passes, top/tar_update.h).
class TARSUGARCOM : public TAR_UNKNOWN {
 public:
  uint32_t GetId() override { return 0x80000003u; }
  // Marks that a result was set; keeps the value when the pass keeps results.
  virtual void set_result(uint32_t value, uint32_t ignored);
  virtual int begin() = 0;  // 0 proceeds
  virtual void end() {}
  // Called for each member: 0 goes on.
  virtual int on_name(TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op) = 0;
  // Called for each file found on disk: 1 goes on.
  virtual int on_file(const char* path, FindRecord* found);
  virtual TARFILE* tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t context_value);

  bool result_set = false;
  uint32_t result = 0;
  bool keeps_results = false;
};

// A pass object's callbacks for the traversal and the disk walk: extra is the pass, whose on_name
// and on_file they call.
int tar_update_member_callback(void* extra, TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op);
int tar_update_file_callback(void* extra, const char* path, FindRecord* found);
