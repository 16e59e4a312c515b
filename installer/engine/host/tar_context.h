// tar_context.h -- TAR_CONTEXT, the whole state of an engine run, one per thread.
//
// No engine routine takes the context as an argument: each fetches the calling thread's
// through tar_pEto(). The front end allocates the thread slot at start (tar_tls_init); every
// start of the engine resets the context it finds there (tarObject, top/tar_engine.h), and
// tarFini closes it.
#pragma once

#include <cstdint>

#include "installer/engine/base/tobject.h"
#include "installer/engine/host/tarui.h"

class TarInput;
class TARFILE;
struct TARFILEINFO;

struct FindRecord;

// Totals of a listing of disk files: hidden, system, read-only, directory and user counts.
// Bytes in 64 bits: a listing's files together pass 4 GB long before their count passes 32 bits.
struct TAR_TOTALS {
  uint64_t hidden_bytes = 0;
  uint32_t hidden_files = 0;
  uint64_t system_bytes = 0;
  uint32_t system_files = 0;
  uint64_t readonly_bytes = 0;
  uint32_t readonly_files = 0;
  uint64_t directory_bytes = 0;
  uint32_t directories = 0;
  uint64_t user_bytes = 0;
  uint32_t user_files = 0;
  uint8_t separator_shown = 0;

  // One found entry: a folder on its first visit counts 512 bytes and one folder.
  void add(const FindRecord* found);
  // The lines whose counts are not both 0, each after separate() (operations/tar_options.cpp).
  void print();
  // The blank line before the totals, once.
  void separate();
};

// Context flags.
constexpr uint8_t kCtxWriteNoCompare = 1;   // go straight to the overwrite question; skip unopenable files
constexpr uint8_t kCtxHostQuery = 2;        // the host is asked first (texts, passwords, in-use files)
constexpr uint8_t kCtxMode2000 = 4;         // operations add mode bit 0x2000
constexpr uint8_t kCtxPassword = 8;         // `password` holds the password
constexpr uint8_t kCtxRestartPending = 16;  // a file was scheduled for replacement at restart

constexpr uint32_t kReadBufferSize = 65488;  // 0xFFD0

class TAR_CONTEXT {
 public:
  TAR_CONTEXT();
  virtual ~TAR_CONTEXT();  // closes the engine for this context (tarFini)
  TAR_CONTEXT(const TAR_CONTEXT&) = delete;
  TAR_CONTEXT& operator=(const TAR_CONTEXT&) = delete;
  static void* operator new(size_t size) noexcept;  // null without memory
  static void operator delete(void* p);

  uint32_t error_code = 0;
  TARFILE* cur_archive = nullptr;
  int32_t recursion_limit = -1;
  int32_t volume_mode = 1;
  int32_t volume_mode_extra = 0;
  int32_t verbose = 0;
  int32_t stdout_is_file = 0;
  int32_t added_format_value = 1;
  int32_t name_mode = 0;  // 2 or 3 lower DOS-looking member names; nothing sets it
  int32_t setup_extract = 0;
  uint32_t equivalent_answer = 0;
  uint32_t shorter_answer = 0;
  uint32_t newer_answer = 0;
  uint32_t overwrite_answer = 0;
  int32_t newer_than = 0;
  int32_t first_volume = 1;
  uint32_t volume_naming = 0;  // naming flags of a new member list: 1 numbered volume files
  int32_t added_stream_kind = 0;
  int32_t archive_bit_only = 0;
  char archive_name[256] = "";
  TARFILEINFO* command_record = nullptr;
  void* path_walker = nullptr;
  unsigned char* rd_buf = nullptr;
  uint32_t rd_buf_cnt = 0;
  uint32_t rd_buf_read = 0;
  TarInput* rd_buf_owner = nullptr;
  int32_t rd_buf_start = 0;
  int32_t rd_cur_loc = 0;
  TAR_TOTALS listing_totals;
  const char* prompt_caption = "TVENG";
  const char* error_caption = "TVENG ERROR";
  uint8_t flags = 0;
  int32_t open_param = 1;
  char password[48] = "";
  TStrList* include_patterns = nullptr;
  TStrList* exclude_patterns = nullptr;
  TARPROGRESS* host_progress = nullptr;
  TARUI* host_ui = nullptr;
  // Progress per bar (0 operation step, 1 current item): bytes done, next step due, step size.
  int32_t progress_done[2] = {0, 0};
  int32_t progress_next[2] = {0, 0};
  int32_t progress_step[2] = {0, 0};
  uint32_t thread_id = 0;
  // Members of this run that could not be written well (bad password, damaged data, a refused
  // name, a target that could not be replaced): the run is then not complete.
  uint32_t member_failures = 0;
};

// Allocates the thread slot and the calling thread's context: 1, or 0 when either fails.
int tar_tls_init();
// Frees the slot and the list of registered archive classes; contexts are not deleted.
void tar_tls_free();
// The calling thread's context, created and constructed (not reset) on its first call; the
// thread's last system error is the same after the call as before. Null without memory.
TAR_CONTEXT* tar_get_context();
inline TAR_CONTEXT* tar_pEto() { return tar_get_context(); }

// Puts every field back to its reset value, frees both pattern lists; returns 0.
int tar_reset_context(TAR_CONTEXT* context);
// tar_reset_context, then creates the missing pattern lists, empty.
int tar_init_context(TAR_CONTEXT* context);

// Closes the engine for the context: frees the pattern lists and the archive layer's measuring
// objects, releases the host and progress interfaces and resets the context.
void tarFini(TAR_CONTEXT* context);

// The archive layer keeps objects of its own beside the contexts: the measuring objects each
// engine run makes, and the list of registered archive classes. It hands down how they go:
// deleted when the engine closes (tarFini), dropped undeleted by a new context (they are not
// its own), freed with the thread slot (tar_tls_free). Null entries are skipped.
struct TarArchiveKeeping {
  void (*delete_objects)();
  void (*forget_objects)();
  void (*free_classes)();
};
void tar_set_archive_keeping(const TarArchiveKeeping& keeping);

// Process-wide words that every reset clears.
struct TarProcessWords {
  uint32_t skip_errors_answer;
  char rename_dir[256];
  uint32_t read_only_answer;
  int quiet_bell;
  int lower_case_names;
};
extern TarProcessWords tar_process_words;
