// tar_progress.cpp -- byte counts turned into bar steps, and the cancel turned into the abort.
#include "installer/engine/host/tar_progress.h"

#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"

// Turns byte counts into steps on the host's progress bars. Begin sets a bar's step size and
// clears its counters, and Advance then reports a step at every mark passed, so Begin has to come
// first. A total of 0 or less gives step size 0, which makes Advance do nothing.
int32_t tar_progress_step_size(int32_t total) {
  if (total <= 0) return 0;
  return int32_t(((int64_t(total) + 262143) / 262144) * 8192);
}

namespace {

void Begin(int bar, int32_t total, const char* name) {
  TAR_CONTEXT* c = tar_pEto();
  TARPROGRESS* p = c->host_progress;
  if (!p) return;
  c->progress_done[bar] = 0;
  c->progress_next[bar] = 0;
  int32_t step = tar_progress_step_size(total);
  c->progress_step[bar] = step;
  // Rounded up to count a partial last step: 300,000 bytes in steps of 16,384 give 19.
  uint32_t steps = step ? uint32_t((int64_t(total) + step - 1) / step) : 0;
  if (bar == 1) {
    char text[380];
    tar_format(text, sizeof text, "Extracting %s ...", name ? name : "");
    p->SetText(2, text);
  }
  p->SetRange(bar, steps);
  p->SetPos(bar, 0);
  if (c->host_ui) c->host_ui->SetOwner(p->GetOwnerWindow());
}

void Advance(int bar, int32_t n) {
  TAR_CONTEXT* c = tar_pEto();
  TARPROGRESS* p = c->host_progress;
  if (!p || c->progress_step[bar] == 0) return;
  c->progress_done[bar] += n;
  // The first mark is 0, so the first byte already steps: 20,000 bytes at 8,192 make three steps.
  while (c->progress_next[bar] < c->progress_done[bar]) {
    c->progress_next[bar] += c->progress_step[bar];
    if (p->Step(bar)) tar_exit(0);
  }
}

}  // namespace

void tar_progress_begin(int32_t total) { Begin(0, total, nullptr); }
void tar_progress_advance(int32_t n) { Advance(0, n); }
void tar_progress_begin_item(int32_t size, const char* name) { Begin(1, size, name); }
void tar_progress_advance_item(int32_t n) { Advance(1, n); }

void tar_progress_status(const char* format, const char* argument) {
  TARPROGRESS* p = tar_pEto()->host_progress;
  if (!p) return;
  char text[380];
  tar_format(text, sizeof text, format, argument);
  p->SetText(1, text);
}
