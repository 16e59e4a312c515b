// manager_fixture.h -- the manager made in this test process from a fixture program folder whose
// path holds a blank, and small window helpers for the manager's tests.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "pilot.h"

namespace manager_test {

std::string WindowText(HWND w);
std::string ClassOf(HWND w);
// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child);
// A key of a settings file, "(none)" when absent.
std::string Ini(const std::string& ini, const char* section, const char* key);
// Runs the main loop's dispatch for ms milliseconds; true when WM_QUIT came.
bool Pump(DWORD ms);
// An archive window on a ZIP archive (all members shown) after its messages ran; null when
// the manager opened none.
HWND OpenZipWindow(const std::string& archive);
// The lines of a list box.
int ListCount(HWND list);
// An archive window made with dir current (on archive when given; kind 2 ZIP, 3 ARJ) after its
// messages ran; null when the manager opened none.
HWND OpenIn(const std::string& dir, const std::string& archive = "", int kind = 2);
// The index of the line whose first field (or whole text) is name; -1 when there is none.
int IndexOf(HWND list, const std::string& name);
// Makes w the active archive window, as a click on it does.
void Activate(HWND w);
// Moves the pointer and waits until the X server, not only Wine, has it there (moved again if not).
void MoveCursor(POINT at);
// Every journal line a stand-in writes goes to one file of this program while this lives.
class JournalFile {
 public:
  explicit JournalFile(const std::string& name);
  ~JournalFile();
  std::string Text() const;
  // Waits up to 5 s for the journal to hold text (a program started apart writes it).
  std::string WaitFor(const std::string& text) const;

 private:
  std::string path_;
};
// Runs open (which shows a modal dialog) with the actions run one after another from a timer
// inside the dialog's own loop; an action that opens a box (answered by the pilot) finishes
// before the next begins.
void Driven(std::vector<std::function<void()>> actions, const std::function<void()>& open);

// What a close of the frame and an end of the session got while a dialog was up. Both are tried
// from a timer in the dialog's own loop (the caption given whole), which then presses then_press.
struct CloseTries {
  LRESULT close = -1, query_end = -1;
};
pilot::Step TryClosingUnder(const std::string& caption, int then_press, CloseTries* out);

// WinHelp's requests while a catcher lives: a window of the help program's class takes them.
struct HelpCall {
  UINT command;
  DWORD data;
};
extern std::vector<HelpCall> HelpCalls;
class HelpCatcher {
 public:
  HelpCatcher();
  ~HelpCatcher();

 private:
  HWND w_;
};

// A program folder "<scratch>\<name>\Tamrik Folder" with the runner beside the "program" and
// an optional settings file; the manager started from it in this process (frame shown, mail
// bound) with the command-line tail given. Close (or the destructor) closes the frame and
// frees what start-up allocated. One at a time.
class Manager {
 public:
  // before_start, when given, runs on the new program folder before the manager starts.
  explicit Manager(const std::string& name, const std::string& ini_text = "", bool runner = true,
                   const std::string& tail = "",
                   const std::function<void(const std::string& folder)>& before_start = nullptr);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  void Close();
  HWND frame() const { return frame_; }
  std::string ini() const { return folder_ + "\\tk53intl.ini"; }
  const std::string& folder() const { return folder_; }
  void Size(int w, int h);
  LRESULT Command(UINT id);

 private:
  std::string folder_;
  HWND frame_ = nullptr;
  bool closed_ = false;
};

}  // namespace manager_test
