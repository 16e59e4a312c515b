// tar_progress.h -- progress on two bars of the host's TARPROGRESS: bar 0 the operation step
// (bytes of the member being expanded or written), bar 1 the current item (bytes of the
// archive being read). Without a progress interface every routine returns at once.
#pragma once

#include <cstdint>

// Bytes per step for a total: 8 KB for every 256 KB begun, so a bar has at most 32 steps.
int32_t tar_progress_step_size(int32_t total);

void tar_progress_begin(int32_t total);
// A cancel answered by the progress interface aborts the operation (tar_exit(0)).
void tar_progress_advance(int32_t n);
void tar_progress_begin_item(int32_t size, const char* name);
void tar_progress_advance_item(int32_t n);
void tar_progress_status(const char* format, const char* argument);
