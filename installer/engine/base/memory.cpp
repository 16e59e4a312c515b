// memory.cpp -- allocation that ends the program when memory runs out.
#include "installer/engine/base/memory.h"

#include <cstdio>
#include <cstdlib>

#include "installer/engine/base/console.h"

namespace {
// Turns a failed allocation into a message and exit code 1, so callers go on without a null check.
void (*g_printer)(const char* text) = nullptr;
}  // namespace

void tar_set_memory_printer(void (*print)(const char* text)) { g_printer = print; }

void* Malloc(size_t size, const char* label) {
  // malloc(0) may return null, which would be taken for exhausted memory.
  void* p = malloc(size ? size : 1);
  if (!p) {
    // Built on the stack, since the heap has just failed.
    char text[1024];
    snprintf(text, sizeof text, "Not enough memory allocating %u bytes for %s.\n", unsigned(size), label);
    if (g_printer) g_printer(text); else tar_console_print(text);
    exit(1);
  }
  return p;
}

void* alloc_or_exit(void* pointer, const char* what) {
  if (pointer) return pointer;
  tar_console_print_format("Insufficient memory allocating for %s.\n", what);
  exit(1);
}
