// tar_context.cpp -- the per-thread engine context, its thread slot and its reset.
#include "installer/engine/host/tar_context.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "installer/engine/base/tv_platform.h"

TarProcessWords tar_process_words;

namespace {

// The slot is shared by all threads, each keeping its own context in it; -1 means none is
// allocated.
int g_slot = -1;
TarArchiveKeeping g_keeping = {nullptr, nullptr, nullptr};

// Strings go before the list, whose destructor frees only nodes. The pointers are nulled so that a
// second call does nothing, as when tarFini frees them and its reset comes here again.
void FreePatterns(TAR_CONTEXT* c) {
  for (TStrList** list : {&c->include_patterns, &c->exclude_patterns}) {
    if (*list) {
      tar_free_strlist(*list);
      delete *list;
      *list = nullptr;
    }
  }
}

// 1 only when standard output goes to a regular file; a console, a pipe or a failed fstat gives 0.
int StdoutIsFile() {
  struct stat st;
  if (fstat(fileno(stdout), &st) != 0) return 0;
  return (st.st_mode & S_IFMT) == S_IFREG ? 1 : 0;
}

}  // namespace

// Null without memory: the callers test for it, so the form must not throw.
void* TAR_CONTEXT::operator new(size_t size) noexcept { return malloc(size); }
void TAR_CONTEXT::operator delete(void* p) { free(p); }

void tar_set_archive_keeping(const TarArchiveKeeping& keeping) { g_keeping = keeping; }

TAR_CONTEXT::TAR_CONTEXT() {
  stdout_is_file = StdoutIsFile();
  if (g_keeping.forget_objects) g_keeping.forget_objects();
}

// tarFini resets the buffer's counts but keeps its memory, so rd_buf is freed here, last.
TAR_CONTEXT::~TAR_CONTEXT() {
  tarFini(this);
  free(rd_buf);
}

// An existing slot is reused but the context is always new, so call this once per thread, before
// tar_get_context has made one there.
int tar_tls_init() {
  if (g_slot < 0) g_slot = tvplat::TlsAlloc();
  if (g_slot < 0) return 0;
  TAR_CONTEXT* context = new TAR_CONTEXT;
  if (!context) return 0;
  context->thread_id = tvplat::ThreadId();
  if (!tvplat::TlsSet(g_slot, context)) {
    delete context;
    return 0;
  }
  return 1;
}

void tar_tls_free() {
  if (g_slot >= 0) {
    tvplat::TlsFree(g_slot);
    g_slot = -1;
  }
  if (g_keeping.free_classes) g_keeping.free_classes();
}

TAR_CONTEXT* tar_get_context() {
  // The slot calls can change the error code; TlsGetValue clears it even when it succeeds. Saving
  // it lets a caller fetch the context between a failed call and the look at its error.
  uint32_t saved = tvplat::LastError();
  if (g_slot < 0) g_slot = tvplat::TlsAlloc();
  TAR_CONTEXT* context = g_slot >= 0 ? static_cast<TAR_CONTEXT*>(tvplat::TlsGet(g_slot)) : nullptr;
  if (!context) {
    context = new TAR_CONTEXT;
    if (context) {
      context->thread_id = tvplat::ThreadId();
      if (g_slot >= 0) tvplat::TlsSet(g_slot, context);  // when this fails it is returned unremembered
    }
  }
  tvplat::SetLastError(saved);
  return context;
}

// Host interfaces, the read buffer's memory, archive_name, name_mode, command_record,
// listing_totals and thread_id are not touched and outlive a reset.
int tar_reset_context(TAR_CONTEXT* c) {
  c->error_code = 0;
  c->member_failures = 0;
  c->cur_archive = nullptr;
  c->recursion_limit = -1;
  c->volume_mode = 1;
  c->volume_mode_extra = 0;
  c->verbose = 0;
  c->stdout_is_file = StdoutIsFile();
  c->added_format_value = 1;
  c->setup_extract = 0;
  c->equivalent_answer = c->shorter_answer = c->newer_answer = c->overwrite_answer = 0;
  c->newer_than = 0;
  c->first_volume = 1;
  c->volume_naming = 0;
  c->added_stream_kind = 0;
  c->archive_bit_only = 0;
  c->path_walker = nullptr;
  c->prompt_caption = "TVENG";
  c->error_caption = "TVENG ERROR";
  c->flags = 0;
  c->open_param = 1;
  memset(c->password, 0, sizeof c->password);
  FreePatterns(c);
  for (int bar = 0; bar < 2; ++bar) c->progress_done[bar] = c->progress_next[bar] = c->progress_step[bar] = 0;
  srand(unsigned(time(nullptr)));
  // These words belong to the process, so resetting one thread's context clears them for every
  // thread.
  memset(&tar_process_words, 0, sizeof tar_process_words);
  c->rd_buf_cnt = 0;
  c->rd_buf_read = 0;
  c->rd_buf_owner = nullptr;
  return 0;
}

// The reset has just freed both lists, so a run starts with new, empty ones and no patterns from
// the run before.
int tar_init_context(TAR_CONTEXT* c) {
  tar_reset_context(c);
  if (!c->include_patterns) c->include_patterns = new TStrList(16);
  if (!c->exclude_patterns) c->exclude_patterns = new TStrList(16);
  return 0;
}

void tarFini(TAR_CONTEXT* c) {
  FreePatterns(c);
  if (g_keeping.delete_objects) g_keeping.delete_objects();
  if (c->host_ui) {
    TARUI* host = c->host_ui;
    // The pointer is cleared before Release, so code that runs during the release and fetches this
    // context no longer finds the interface. The progress interface goes the same way.
    c->host_ui = nullptr;
    host->Release();
  }
  if (c->host_progress) {
    TARPROGRESS* progress = c->host_progress;
    c->host_progress = nullptr;
    progress->Release();
  }
  tar_reset_context(c);
}
