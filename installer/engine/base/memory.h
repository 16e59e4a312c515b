// memory.h -- the engine's two allocation checks: both end the program when memory runs out.
#pragma once

#include <cstddef>

// Memory, or the program ends (exit code 1) after "Not enough memory allocating ...", which
// goes out through the printer the message layer hands down (tar_set_memory_printer; the
// console until it does).
void* Malloc(size_t size, const char* label);
void tar_set_memory_printer(void (*print)(const char* text));

// A null pointer logs "Insufficient memory allocating for <what>." and ends the process with
// exit code 1; any other pointer is returned.
void* alloc_or_exit(void* pointer, const char* what);
