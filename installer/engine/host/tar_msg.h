// tar_msg.h -- the engine's message layer: output, errors, questions and the abort, sent to the
// registered host (TARUI) or, without one, to the front end's console (base/console.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/engine/host/tar_context.h"

// The engine's abort: tar_exit throws it and only the operation driver catches it. It never
// crosses a window or dialog procedure. 2049 was the code of the structured exception.
struct TarAbort {
  static constexpr uint32_t kCode = 2049;
  uint32_t error_code;
};

// Error codes, indices of tar_error_table.
enum : uint32_t {
  kTarNoError = 0, kTarEndOfFile = 1, kTarBadSignature = 2, kTarBadTar = 3, kTarUnexpectedEnd = 4,
  kTarOpenFailed = 5, kTarWriteFailed = 6, kTarBadMethod = 7, kTarInternal = 8, kTarCdFailed = 9,
  kTarOverflow = 10, kTarSystemError = 11, kTarMultiDisk = 12, kTarErrno = 13,
  kTarMembersFailed = 14,  // the run ended, but one or more members were not written well
};
extern const char* const tar_error_table[15];

// Bounded formatting: the text is cut to fit size bytes. Returns out.
char* tar_format(char* out, size_t size, const char* format, ...);

void tar_RegisterTARUI(TARUI* host);  // takes over the caller's reference
uint32_t tar_printf(const char* format, ...);
uint32_t tar_show_text(const char* caption, const char* text);
const char* tar_message(const char* default_text, uint32_t number);
void tar_error(const char* text);
[[noreturn]] void tar_exit(uint32_t code);

int tar_ask_yn(const char* question, int* all_flag);
int tar_ask(const char* question, uint32_t* state, int default_yes);
int tar_ask_cancel(const char* question);
// buffer: 256 bytes. Non-zero when it holds a password.
int tar_ask_password(const char* name, int encrypt, char* buffer);
uint32_t tar_ask_replace(const char* ignored, const char* path);
// buffer: 256 bytes.
void tar_console_prompt(const char* prompt, char* buffer, bool masked = false);

// Decimal with "," between groups of three; one of four buffers used in turn.
const char* tar_number_text(uint64_t value);
