// tar_msg.cpp -- host and console routing, the error table, questions and the abort.
#include "installer/engine/host/tar_msg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "installer/engine/base/console.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tmsg.h"

// Carries the engine's text, errors and questions to the host registered in the current context,
// or to the console when there is none. An answer is judged by its first character, and '.' means
// cancel: tar_ask_yn and tar_ask turn it into tar_exit(0), while tar_ask_cancel only reports it.
// tar_exit stores its code in the context before throwing TarAbort, and tar_error later words that
// stored code from this table. The entry for kTarErrno is empty because perror supplies its text.
const char* const tar_error_table[15] = {
    "No error", "End of file", "Bad signature", "Bad tar file", "Unexpected end of file",
    "Unable to open file", "Write failed", "Unsupported compression method",
    "Internal Error. Please contact publisher of program", "Unable to cd to directory correctly",
    "Buffer overflow", "System error", "Multi disk span detected", "",
    "One or more files were not extracted",
};

namespace {

// Before a host shows anything, it learns which window owns its boxes.
void SetOwnerFromProgress(TAR_CONTEXT* c) {
  if (c->host_ui && c->host_progress) c->host_ui->SetOwner(c->host_progress->GetOwnerWindow());
}

}  // namespace

char* tar_format(char* out, size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(out, size, format, ap);
  va_end(ap);
  return out;
}

void tar_RegisterTARUI(TARUI* host) { tar_pEto()->host_ui = host; }

uint32_t tar_printf(const char* format, ...) {
  // Longer text is cut to 1,023 characters.
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  TAR_CONTEXT* c = tar_pEto();
  if (c->host_ui) {
    SetOwnerFromProgress(c);
    return c->host_ui->Output(text);
  }
  return tar_show_text("TV ENGINE", text);
}

uint32_t tar_show_text(const char* caption, const char* text) {
  TAR_CONTEXT* c = tar_pEto();
  if (!c->host_ui) {
    tar_console_print(text);
    // Without a host the result is the text's length, also for tar_printf, which ends here.
    return uint32_t(strlen(text));
  }
  SetOwnerFromProgress(c);
  return c->host_ui->ShowError(caption, text);
}

const char* tar_message(const char* default_text, uint32_t number) {
  TAR_CONTEXT* c = tar_pEto();
  if ((c->flags & kCtxHostQuery) && c->host_ui) {
    uintptr_t text = c->host_ui->Query(c, kQueryMessage, number, uintptr_t(default_text), 0, 0);
    if (text) return reinterpret_cast<const char*>(text);
  }
  return default_text;
}

void tar_error(const char* text) {
  TAR_CONTEXT* c = tar_pEto();
  if (c->error_code == kTarNoError) return;
  if (c->error_code == kTarErrno) {
    // perror words the present errno, so no call that changes it may come between the failure and
    // this one.
    perror(text ? text : "");
    return;
  }
  // Codes 0 to 12 and 14 have their own text; 13 was handled above, and anything from 15 up is
  // reported as an internal error instead of reading past the table.
  const char* what = (c->error_code < kTarErrno || c->error_code == kTarMembersFailed) ? tar_error_table[c->error_code]
                                                                                    : tar_error_table[kTarInternal];
  char message[256];
  if (text) {
    tar_format(message, sizeof message, "tveng: %s %s.\n", text, what);
  } else {
    tar_format(message, sizeof message, "tveng: %s.\n", what);
  }
  if (c->host_ui) {
    c->host_ui->Ask(c->error_caption, message, kAskError, nullptr);
  } else {
    tar_console_print(message);
  }
}

void tar_exit(uint32_t code) {
  tar_pEto()->error_code = code;
  throw TarAbort{code};
}

int tar_ask_yn(const char* question, int* all_flag) {
  TAR_CONTEXT* c = tar_pEto();
  char answer[256] = "";
  if (c->host_ui) {
    SetOwnerFromProgress(c);
    // The "all" choice is offered only when the caller has a flag to keep it in.
    c->host_ui->Ask(c->prompt_caption, question, all_flag ? kAskYesNo | kAskAll : kAskYesNo, answer);
  } else {
    tar_console_prompt(question, answer);
  }
  char a = answer[0];
  // Case carries no meaning here, unlike in tar_ask.
  if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
  if (a == 'A' && all_flag) *all_flag = 1;
  if (a == '.') tar_exit(0);
  // Once *all_flag is set, any answer but '.' counts as yes, even 'N'. The flag is not tested
  // before asking, so skipping further questions is up to the caller.
  return a == 'Y' || (all_flag && *all_flag);
}

int tar_ask(const char* question, uint32_t* state, int default_yes) {
  TAR_CONTEXT* c = tar_pEto();
  char answer[256] = "";
  if (c->host_ui) {
    c->host_ui->Ask(c->prompt_caption, question, kAskYesNo | kAskAll | kAskFourWay, answer);
  } else {
    tar_console_prompt(question, answer);
  }
  // Bit 0 of *state is the answer and bit 1 marks it as given in upper case, for a lasting choice.
  // From state 1, 'N' gives 2 and returns 0, while 'Y' gives 3 and returns 1. Lower case leaves
  // bit 1 alone.
  switch (answer[0]) {
    // No fall-through into 'N': tar_exit does not return.
    case '.': tar_exit(0);
    case 'N': *state = (*state & ~1u) | 2u; break;
    case 'Y': *state |= 3u; break;
    case 'n': *state &= ~1u; break;
    case 'y': *state |= 1u; break;
    default:
      // An empty or unknown answer takes the caller's default.
      if (default_yes) *state |= 1u; else *state &= ~1u;
  }
  return int(*state & 1u);
}

int tar_ask_cancel(const char* question) {
  TAR_CONTEXT* c = tar_pEto();
  char answer[256] = "";
  if (c->host_ui) {
    SetOwnerFromProgress(c);
    c->host_ui->Ask(c->prompt_caption, question, kAskCancel, answer);
  } else {
    tar_console_prompt(question, answer);
  }
  return answer[0] == '.';
}

int tar_ask_password(const char* name, int encrypt, char* buffer) {
  TAR_CONTEXT* c = tar_pEto();
  buffer[0] = '\0';
  if ((c->flags & kCtxHostQuery) && c->host_ui) {
    uintptr_t r = c->host_ui->Query(c, kQueryPassword, uintptr_t(buffer), uintptr_t(name), uintptr_t(encrypt), 0);
    // Ends the text even if the host filled the whole buffer.
    buffer[255] = '\0';
    // Both forms of -1 are tested, because a 32-bit -1 widened without its sign arrives as
    // 0xFFFFFFFF in a 64-bit word. A result of 0 goes on to the console prompt.
    if (r == uintptr_t(-1) || r == 0xFFFFFFFFu) return 0;
    if (r) return int(r);
  }
  char prompt[256];
  const char* text = encrypt ? tar_message("Enter password to encrypt %s:", 9)
                             : tar_message("Enter password to decrypt %s:", 10);
  tar_format(prompt, sizeof prompt, text, name);
  tar_console_prompt(prompt, buffer, true);
  return buffer[0] != '\0';
}

uint32_t tar_ask_replace(const char*, const char* path) {
  TAR_CONTEXT* c = tar_pEto();
  if (!(c->flags & kCtxHostQuery) || !c->host_ui) return 0;
  char full[TAR_PATH];
  char folder[TAR_PATH] = "";
  char name[TAR_PATH] = "";
  tar_format(full, sizeof full, "%s", path);
  dirsplit(full, folder, sizeof folder, name, sizeof name);
  // The host receives pointers to local arrays, good only during the call.
  return uint32_t(c->host_ui->Query(c, kQueryReplace, uintptr_t(full), uintptr_t(folder), uintptr_t(name), 0));
}

void tar_console_prompt(const char* prompt, char* buffer, bool masked) {
  buffer[0] = '\0';
  for (;;) {
    // Goes to the host if one is registered, though the answer is read from the console;
    // tar_ask_password can lead here that way.
    if (prompt) tar_printf("%s", prompt);
    tar_console_read(buffer, 256, masked);
    // An answer beginning with '!' opens a shell and then asks again, so a password typed here
    // cannot start with it.
    if (buffer[0] != '!') return;
    run_command_shell();  // the rest of the line is not passed on
  }
}

const char* tar_number_text(uint64_t value) {
  // Up to four results can be used in one call; a fifth overwrites the first.
  static char buffers[4][32];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % 4;
  char digits[24];
  snprintf(digits, sizeof digits, "%llu", (unsigned long long)value);
  size_t n = strlen(digits), k = 0;
  for (size_t i = 0; i < n; ++i) {
    // Digits go in backwards with a comma after every third, then the text is reversed: 1234567
    // becomes "765,432,1" and then "1,234,567". The test on n avoids a leading comma for 123456.
    // Twenty digits and six commas fit in 32 bytes.
    out[k++] = digits[n - 1 - i];
    if (i % 3 == 2 && i + 1 < n) out[k++] = ',';
  }
  out[k] = '\0';
  for (size_t i = 0; i < k / 2; ++i) {
    char t = out[i];
    out[i] = out[k - 1 - i];
    out[k - 1 - i] = t;
  }
  return out;
}
