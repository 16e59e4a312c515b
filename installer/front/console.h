// console.h -- the front end's console: the writer that types text into the log window's edit
// control, the input dialog that reads one line, and the message box of the setup.
#pragma once

#include <windows.h>

#include <cstddef>

struct ConsoleWriter {
  int row;
  int column;
  int left_margin;   // 0
  int right_margin;  // 1024
  int spare;
  HWND edit;  // the log window's edit control (hLogEdit)
};

// The one writer, or null when there is none (text is then dropped).
extern ConsoleWriter* g_console_writer;
// A writer for the edit control, made current; DestroyConsoleWriter drops it.
ConsoleWriter* CreateConsoleWriter(HWND edit);
void DestroyConsoleWriter();

// Types text into the writer's edit control: line feeds become carriage returns, tabs move
// only the column, backspaces blank the character before. 0, or the text's length when there
// is no writer.
int WriteLogText(ConsoleWriter* writer, const char* text);
// Formats into 512 bytes (longer results are cut) and writes through the current writer;
// returns the length written.
int PrintLogText(const char* format, ...);

// Reads one line with dialog 105 into buffer (at least 256 bytes); Cancel gives an empty line.
// A masked dialog shows "*" for what is typed (password prompts). Returns buffer.
char* ReadInputLine(char* buffer, bool masked = false);
INT_PTR CALLBACK InputDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// MessageBox with the text cut to 4,096 bytes, one final line feed removed, and "Continue ?"
// for an empty text; returns the button that closed it.
int SetupMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Points the engine's console at this writer and the input dialog.
void InstallEngineConsole();
