// console.h -- the front end's console, which the engine writes to and reads from when no host
// is registered: the front hands its log writer and input dialog down as a table.
#pragma once

#include <cstddef>

// print writes a text (of any length) to the log; read_line reads one line into buffer (size
// bytes, NUL terminated; empty when cancelled), masking what is typed when masked is set.
struct TarConsole {
  void (*print)(const char* text);
  void (*read_line)(char* buffer, size_t size, bool masked);
};
// Installs the console; null entries drop text and read empty lines.
void tar_set_console(const TarConsole& console);

// Prints a text to the console.
void tar_console_print(const char* text);
// Formats into 1,024 bytes (cut to fit) and prints to the console.
void tar_console_print_format(const char* format, ...);
// Reads one line into buffer (size bytes, always NUL terminated; empty without a console).
void tar_console_read(char* buffer, size_t size, bool masked);
