// setup_tarui.cpp -- the setup's TARUI host.
#include "installer/front/setup_tarui.h"

#include <cstring>

#include "installer/front/console.h"

// Answers the engine's requests to its host with message boxes and log text. The object starts
// with one reference and deletes itself when the last is released. Output gathers fragments in a
// buffer and Flush sends them to the console writer, so a line may arrive over several calls.
uint32_t SETUP_TARUI::Release() {
  LONG left = --refs_;
  if (left > 0) return uint32_t(left);
  delete this;
  return 0;
}

uint32_t SETUP_TARUI::ShowError(const char* caption, const char* text) {
  SetupMessageBox(owner_, text, caption, MB_ICONHAND);
  return uint32_t(strlen(text ? text : ""));
}

// Prints the collected line in pieces that PrintLogText's 512 bytes hold whole.
void SETUP_TARUI::Flush() {
  line_[used_] = '\0';
  // used_ is at most 1023, so a full buffer prints as pieces of 500, 500 and 23 bytes.
  for (size_t at = 0; at < used_; at += 500) {
    char piece[501];
    size_t n = used_ - at < 500 ? used_ - at : 500;
    memcpy(piece, line_ + at, n);
    piece[n] = '\0';
    PrintLogText("%s", piece);
  }
  used_ = 0;
}

uint32_t SETUP_TARUI::Output(const char* text) {
  size_t n = strlen(text);
  for (const char* p = text; *p;) {
    size_t room = sizeof line_ - 1 - used_;
    if (room == 0) {
      Flush();  // a line longer than the buffer goes out in parts
      continue;
    }
    size_t left = strlen(p);
    size_t take = left < room ? left : room;
    memcpy(line_ + used_, p, take);
    used_ += take;
    p += take;
  }
  // Only the last byte of a text is tested, so a line feed in the middle waits in the buffer with
  // what follows it.
  if (n && text[n - 1] == '\n') Flush();
  return uint32_t(n);
}

uint32_t SETUP_TARUI::Ask(const char* caption, const char* text, uint32_t flags, char* answer) {
  // answer needs three bytes. It stays empty after a plain OK, and the yes/no flag wins when both
  // button flags are set.
  if (answer) answer[0] = answer[1] = answer[2] = '\0';
  UINT type = MB_OK;
  if (flags & kAskYesNo) {
    type = MB_YESNO;
  } else if (flags & kAskCancel) {
    type = MB_OKCANCEL;
  }
  if (flags & kAskError) type |= MB_ICONEXCLAMATION;
  int button = SetupMessageBox(owner_, text, caption, type);
  if (answer) {
    if ((flags & kAskYesNo) && button == IDYES) answer[0] = 'y';
    if ((flags & kAskYesNo) && button == IDNO) answer[0] = 'n';
    if ((flags & kAskCancel) && button == IDCANCEL) answer[0] = '.';
  }
  return 0;
}

uint32_t SETUP_TARUI::SetOwner(void* window) {
  owner_ = static_cast<HWND>(window);
  return 0;
}

uintptr_t SETUP_TARUI::Query(TAR_CONTEXT*, uint32_t code, uintptr_t, uintptr_t, uintptr_t a3, uintptr_t) {
  if (code != kQueryReplace || !a3) return 0;
  const char* name = reinterpret_cast<const char*>(a3);
  // The whole string is compared, ignoring case, so a name with a folder in front gives 0.
  return (lstrcmpiA(name, "vantor.dll") == 0 || lstrcmpiA(name, "tveng.dll") == 0) ? 1 : 0;
}
