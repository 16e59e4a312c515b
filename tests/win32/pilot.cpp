// pilot.cpp -- the dialog pilot (see pilot.h).
#include "pilot.h"

#include <algorithm>

namespace pilot {
namespace {

// Answers this thread's dialogs from a script. A hook hands each newly activated dialog to
// OnActivate, which records what it shows, finds the first fitting step and posts that step's
// button; a timer closes dialogs that stay too long. Both callbacks are static and reach the
// object through g_current, so the pilot constructed last is the one that serves. Problems and
// unmatched steps are kept for the test to check after the dialog call has returned.
Pilot* g_current = nullptr;

std::string WindowText(HWND w) {
  char buf[4096];
  buf[0] = 0;
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

std::string ClassOf(HWND w) {
  char buf[64];
  buf[0] = 0;
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
  auto* seen = reinterpret_cast<Seen*>(param);
  seen->controls.push_back({GetDlgCtrlID(child), ClassOf(child), WindowText(child)});
  return TRUE;
}

bool IsButton(const Control& c) { return _stricmp(c.cls.c_str(), "Button") == 0; }

}  // namespace

std::string Seen::ControlText(int id) const {
  for (const Control& c : controls)
    if (c.id == id) return c.text;
  return "";
}

bool Seen::HasControl(int id) const {
  return std::any_of(controls.begin(), controls.end(), [id](const Control& c) { return c.id == id; });
}

Pilot::Pilot(std::vector<Step> script, DWORD watchdog_ms)
    : script_(std::move(script)), watchdog_ms_(watchdog_ms) {
  g_current = this;
  hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  timer_ = SetTimer(nullptr, 0, 500, Watchdog);
}

Pilot::~Pilot() {
  if (timer_) KillTimer(nullptr, timer_);
  if (hook_) UnhookWindowsHookEx(hook_);
  g_current = nullptr;
}

LRESULT CALLBACK Pilot::CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  // Activation is late enough for the controls and their texts to exist, which they do not yet
  // when the window is created.
  if (code == HCBT_ACTIVATE && g_current) {
    HWND w = reinterpret_cast<HWND>(wparam);
    // Only this thread's dialogs: under Wine other programs' windows can show up here too.
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() && ClassOf(w) == "#32770")
      g_current->OnActivate(w);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void CALLBACK Pilot::Watchdog(HWND, UINT, UINT_PTR, DWORD) {
  Pilot* p = g_current;
  if (!p) return;
  DWORD now = GetTickCount();
  for (Open& o : p->open_) {
    if (!o.hwnd || !IsWindow(o.hwnd)) {
      // Windows may give a closed window's handle to a later dialog, so the entry must not keep
      // it.
      o.hwnd = nullptr;
      continue;
    }
    // The unsigned difference stays right when the tick count wraps. Dialogs that a step left
    // alone are timed as well.
    if (now - o.since > p->watchdog_ms_) {
      p->problems_.push_back("left open too long: \"" + WindowText(o.hwnd) + "\"");
      p->Close(o.hwnd);
      // Restarting the clock gives the close a full new limit to work, instead of another problem
      // entry at each 500 ms tick.
      o.since = now;
    }
  }
}

void Pilot::OnActivate(HWND dialog) {
  // Reactivation (after a nested box closes) is not a new dialog.
  for (const Open& o : open_)
    if (o.hwnd == dialog) return;
  // Entered before anything is done to the dialog, because the clicks and actions below can
  // activate it again.
  open_.push_back({dialog, GetTickCount(), false});

  Seen seen;
  seen.caption = WindowText(dialog);
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&seen));
  std::string statics;
  for (const Control& c : seen.controls) {
    if (_stricmp(c.cls.c_str(), "Static") != 0 || c.text.empty()) continue;
    // Both values are the id -1 of unnumbered labels, seen as 16 or 32 bits. Labels with an id of
    // their own are left to ControlText.
    if (c.id == 0xFFFF || c.id == -1) {
      if (!statics.empty()) statics += "\n";
      statics += c.text;
    }
  }
  seen.text = statics;
  seen_.push_back(seen);

  // Add may have lengthened the script since the last dialog; resizing keeps the flags already
  // set.
  used_.resize(script_.size(), false);
  for (size_t i = 0; i < script_.size(); ++i) {
    const Step& s = script_[i];
    if (used_[i] && !s.repeat) continue;
    // Searching for an empty string succeeds at once, so an empty caption or text fits any dialog.
    // Script order decides between several fitting steps.
    if (seen.caption.find(s.caption) == std::string::npos) continue;
    if (seen.text.find(s.text) == std::string::npos) continue;
    // Marked before the step acts: its action may open another dialog and enter this method again,
    // which must not find the same step free.
    used_[i] = true;
    for (const auto& t : s.type) SetDlgItemTextA(dialog, t.first, t.second.c_str());
    // A click, so that auto radio buttons clear the others of their group.
    for (int id : s.check)
      if (IsDlgButtonChecked(dialog, id) != BST_CHECKED) SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
    if (s.before) s.before();
    if (s.leave) {
      open_.back().left = true;
      return;
    }
    HWND button = GetDlgItem(dialog, s.press);
    // Posted, so that the activation finishes and the dialog's own loop takes the press.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(s.press, BN_CLICKED), LPARAM(button));
    return;
  }
  problems_.push_back("unexpected dialog: caption \"" + seen.caption + "\" text \"" + seen.text + "\"");
  Close(dialog);
}

// Presses Cancel, else No, else OK, else the first button.
void Pilot::Close(HWND dialog) {
  for (int id : {IDCANCEL, IDNO, IDOK}) {
    if (HWND b = GetDlgItem(dialog, id)) {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(b));
      return;
    }
  }
  Seen probe;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&probe));
  for (const Control& c : probe.controls)
    if (IsButton(c)) {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0);
      return;
    }
  // For a dialog without buttons; its procedure may still act on IDCANCEL.
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// used_ is shorter than the script when no dialog came after the last Add; steps past its end
// count as unused. Repeating steps are exempt, as they may match any number of times, even none.
std::vector<std::string> Pilot::Unused() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < script_.size(); ++i)
    if ((i >= used_.size() || !used_[i]) && !script_[i].repeat)
      out.push_back("never shown: caption \"" + script_[i].caption + "\" text \"" + script_[i].text + "\"");
  return out;
}

std::string Pilot::Report() const {
  std::string r;
  for (const std::string& p : problems_) r += p + "\n";
  for (const std::string& u : Unused()) r += u + "\n";
  r += "dialogs seen:\n";
  for (const Seen& s : seen_) r += "  [" + s.caption + "] " + s.text + "\n";
  return r;
}

}  // namespace pilot
