// pilot.h -- answers the dialogs and message boxes that code under test opens in this thread.
//
// A CBT hook sees every dialog when it is activated, records its caption, text and controls,
// and acts on it from the test's script: type into edits, check buttons, press a button, or
// leave it alone (a progress window that closes itself), and run a test's action while it is up. A dialog that no step expects is
// recorded as unexpected and closed; so is one left open past the watchdog's limit.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace pilot {

struct Control {
  int id;
  std::string cls;
  std::string text;
};

struct Seen {
  std::string caption;
  std::string text;  // a message box's text, or a dialog's static texts joined by "\n"
  std::vector<Control> controls;
  std::string ControlText(int id) const;
  bool HasControl(int id) const;
};

struct Step {
  std::string caption;   // the dialog's caption must contain this (empty: any)
  std::string text;      // its text must contain this (empty: any)
  int press = 0;         // button id to press; 0 with leave = true leaves the dialog alone
  bool leave = false;
  std::vector<std::pair<int, std::string>> type;  // edit id, text
  std::vector<int> check;                         // button ids to check
  bool repeat = false;   // stays in the script after it matched
  std::function<void()> before;  // runs while the dialog is up, before the press
};

inline Step Press(std::string caption, std::string text, int button) {
  Step s;
  s.caption = std::move(caption);
  s.text = std::move(text);
  s.press = button;
  return s;
}
inline Step Leave(std::string caption) {
  Step s;
  s.caption = std::move(caption);
  s.leave = true;
  return s;
}

class Pilot {
 public:
  explicit Pilot(std::vector<Step> script = {}, DWORD watchdog_ms = 30000);
  ~Pilot();
  Pilot(const Pilot&) = delete;
  Pilot& operator=(const Pilot&) = delete;

  void Add(Step step) { script_.push_back(std::move(step)); }
  const std::vector<Seen>& seen() const { return seen_; }
  // Descriptions of dialogs that no step expected or that were left open too long.
  const std::vector<std::string>& problems() const { return problems_; }
  // Steps that never matched a dialog.
  std::vector<std::string> Unused() const;
  std::string Report() const;

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam);
  static void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD);
  void OnActivate(HWND dialog);
  void Close(HWND dialog);

  std::vector<Step> script_;
  std::vector<bool> used_;
  std::vector<Seen> seen_;
  std::vector<std::string> problems_;
  struct Open {
    HWND hwnd;
    DWORD since;
    bool left;
  };
  std::vector<Open> open_;
  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
  DWORD watchdog_ms_;
};

}  // namespace pilot

// A gtest check that every dialog was expected and every step was used, with the pilot's report.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()
