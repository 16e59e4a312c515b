// tarui.h -- the engine's host interface TARUI and progress interface TARPROGRESS, the query
// codes and the flags of Ask.
//
// Both are objects whose first word points at their table of operations, in slot order; the
// implementer counts references. Window handles travel as void*.
#pragma once

#include <cstdint>

class TAR_CONTEXT;

class TARUI {
 public:
  virtual uint32_t Release() = 0;                                        // slot 0
  virtual uint32_t ShowError(const char* caption, const char* text) = 0;  // slot 1
  virtual uint32_t Output(const char* text) = 0;                          // slot 2
  // answer: at least 3 bytes, or null; the answer is its first byte.
  virtual uint32_t Ask(const char* caption, const char* text, uint32_t flags, char* answer) = 0;  // 3
  virtual uint32_t SetOwner(void* window) = 0;                                                   // 4
  // A pointer-wide answer: query 4099 answers with a text.
  virtual uintptr_t Query(TAR_CONTEXT* context, uint32_t code, uintptr_t a1, uintptr_t a2, uintptr_t a3,
                         uintptr_t a4) = 0;                                                      // 5

 protected:
  ~TARUI() = default;  // deleted through Release only
};

// Flags of Ask.
constexpr uint32_t kAskYesNo = 1;
constexpr uint32_t kAskAll = 2;
constexpr uint32_t kAskFourWay = 4;
constexpr uint32_t kAskError = 8;
constexpr uint32_t kAskCancel = 16;

// Query codes.
constexpr uint32_t kQueryOverwrite = 4098;  // existing target record, member record -> answer word
constexpr uint32_t kQueryMessage = 4099;    // number, default text -> replacement text or 0
constexpr uint32_t kQueryPassword = 4100;   // buffer (256), name, encrypt -> 0 console, -1 none, else ok
constexpr uint32_t kQueryReplace = 4101;    // full path, folder, file name -> 1 replace at restart

class TARPROGRESS {
 public:
  virtual uint32_t Slot0() { return 0; }
  virtual uint32_t Slot1() { return 0; }
  virtual uint32_t Release() = 0;                          // slot 2
  virtual uint32_t Slot3() { return 0; }
  virtual uint32_t Slot4() { return 0; }
  virtual uint32_t Slot5() { return 0; }
  virtual uint32_t SetRange(int bar, uint32_t steps) = 0;  // slot 6
  virtual uint32_t SetPos(int bar, uint32_t position) = 0;  // slot 7
  virtual uint32_t Step(int bar) = 0;                      // slot 8: non-zero when cancelled
  virtual uint32_t SetText(int line, const char* text) = 0;  // slot 9
  virtual void* GetOwnerWindow() = 0;                      // slot 10

 protected:
  ~TARPROGRESS() = default;
};
