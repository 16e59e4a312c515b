// console.cpp -- the log window writer, the input dialog and the setup's message box.
#include "installer/front/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "installer/engine/base/console.h"
#include "installer/engine/base/tmsg.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/front/front_res.h"

// Puts text into the log window and reads answers back through a modal dialog. Text passes through
// WriteLogText to the edit control that the current writer names, and the engine reaches the same
// path through the two callbacks given to tar_set_console. CreateConsoleWriter has to run before
// text can show up. Input comes back through one static line buffer, which is copied out and wiped
// at once because it may hold a password.
ConsoleWriter* g_console_writer = nullptr;

namespace {

ConsoleWriter g_writer_storage;
char g_input_line[256];

void Type(HWND edit, char c) { SendMessageA(edit, WM_CHAR, WPARAM((unsigned char)c), 0); }

}  // namespace

ConsoleWriter* CreateConsoleWriter(HWND edit) {
  // One static object serves as the writer, so a second call resets row and column and points
  // earlier users at the new edit control.
  g_writer_storage = ConsoleWriter{0, 0, 0, 1024, 0, edit};
  g_console_writer = &g_writer_storage;
  return g_console_writer;
}

void DestroyConsoleWriter() { g_console_writer = nullptr; }

int WriteLogText(ConsoleWriter* w, const char* text) {
  if (!w) return int(strlen(text));
  if (!*text) return 0;
  // Typed text goes where the caret is: keep it at the end of the log.
  SendMessageA(w->edit, EM_SETSEL, WPARAM(-1), LPARAM(-1));
  const int width = w->right_margin - w->left_margin + 1;
  const char* p = text;
  while (*p) {
    if (*p == '\n') {
      w->column = w->left_margin;
      w->row++;
      Type(w->edit, '\r');
      ++p;
    } else if (*p == '\t') {
      int next = w->left_margin + ((w->column - w->left_margin) / 8 + 1) * 8;
      // No character is typed for a tab. With margins 0 and 1024, column 10 moves to 16, while
      // column 1024 would give 1032 and is held at 1025, which leaves no room and makes the check
      // below wrap.
      w->column = next - w->left_margin > width ? w->left_margin + width : next;
      ++p;
    } else if (*p == '\b') {
      if (w->column > w->left_margin) {
        w->column--;
        Type(w->edit, ' ');
      }
      ++p;
    }
    int room = w->right_margin - w->column + 1;
    while (*p && *p != '\n' && *p != '\t' && *p != '\b' && room > 0) {
      Type(w->edit, *p++);
      w->column++;
      room--;
    }
    if (w->column > w->right_margin) {
      w->column = w->left_margin;
      w->row++;
    }
  }
  return 0;
}

int PrintLogText(const char* format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  WriteLogText(g_console_writer, text);
  return int(strlen(text));
}

INT_PTR CALLBACK InputDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, IDC_INPUT_LINE, EM_LIMITTEXT, sizeof g_input_line - 1, 0);
      if (lparam) SendDlgItemMessageA(dialog, IDC_INPUT_LINE, EM_SETPASSWORDCHAR, '*', 0);
      return TRUE;
    case WM_CLOSE:
      return TRUE;  // only OK and Cancel end the dialog
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        GetDlgItemTextA(dialog, IDC_INPUT_LINE, g_input_line, sizeof g_input_line);
        EndDialog(dialog, INT_PTR(g_input_line));
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

char* ReadInputLine(char* buffer, bool masked) {
  HWND owner = g_console_writer ? g_console_writer->edit : nullptr;
  INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_INPUT), owner, InputDlgProc,
                              LPARAM(masked ? 1 : 0));
  // Cancel ends the dialog with 0 and a dialog that could not be created gives -1, so neither may
  // be used as a pointer.
  const char* line = (r && r != -1) ? reinterpret_cast<const char*>(r) : "";
  lstrcpynA(buffer, line, 256);
  SecureZeroMemory(g_input_line, sizeof g_input_line);
  PrintLogText("\n");
  return buffer;
}

int SetupMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  static char shown[4096];
  lstrcpynA(shown, text ? text : "", sizeof shown);
  size_t n = strlen(shown);
  // The length is tested before the line feed is cut, so a lone line feed gives an empty box and
  // not the replacement text.
  if (n == 0) {
    lstrcpynA(shown, tar_get_table_string(tar_string_table, IDS_CONTINUE), sizeof shown);
  } else if (shown[n - 1] == '\n') {
    shown[n - 1] = '\0';
  }
  return MessageBoxA(owner, shown, caption, type);
}

namespace {

void ConsolePrint(const char* text) { WriteLogText(g_console_writer, text); }

void ConsoleRead(char* buffer, size_t size, bool masked) {
  // ReadInputLine copies up to 256 bytes whatever size is, so the line goes through a full-size
  // local first.
  char line[256];
  ReadInputLine(line, masked);
  lstrcpynA(buffer, line, int(size));
  SecureZeroMemory(line, sizeof line);
}

}  // namespace

void InstallEngineConsole() { tar_set_console(TarConsole{ConsolePrint, ConsoleRead}); }
