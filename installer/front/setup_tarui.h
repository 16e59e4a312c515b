// setup_tarui.h -- SETUP_TARUI, the setup's host object for the TV engine: message boxes owned
// by the log window, and a line buffer that sends the engine's output to the log.
#pragma once

#include <windows.h>

#include "installer/engine/host/tarui.h"

class SETUP_TARUI : public TARUI {
 public:
  explicit SETUP_TARUI(HWND owner) : owner_(owner) {}
  uint32_t Release() override;
  uint32_t ShowError(const char* caption, const char* text) override;
  uint32_t Output(const char* text) override;
  uint32_t Ask(const char* caption, const char* text, uint32_t flags, char* answer) override;
  uint32_t SetOwner(void* window) override;
  // 4101: 1 for the product's shell library and the engine library, else 0; other codes 0.
  uintptr_t Query(TAR_CONTEXT* context, uint32_t code, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4) override;

  HWND owner() const { return owner_; }

 private:
  virtual ~SETUP_TARUI() = default;
  void Flush();

  LONG refs_ = 1;
  HWND owner_;
  char line_[1024] = "";
  size_t used_ = 0;  // the current position in line_
};
