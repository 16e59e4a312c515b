// console.cpp -- the console table the front end hands in.
#include "installer/engine/base/console.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Holds the one console table that the print and read calls go through; until tar_set_console
// fills it, text is dropped and reads give an empty line.
TarConsole g_console = {nullptr, nullptr};
}  // namespace

void tar_set_console(const TarConsole& console) { g_console = console; }

void tar_console_print(const char* text) {
  if (g_console.print) g_console.print(text);
}

void tar_console_print_format(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  tar_console_print(text);
}

void tar_console_read(char* buffer, size_t size, bool masked) {
  buffer[0] = '\0';
  if (g_console.read_line) g_console.read_line(buffer, size, masked);
  // Ends the text even when the callback filled the buffer, so size must be at least 1.
  buffer[size - 1] = '\0';
}
