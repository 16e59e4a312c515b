// tk5dintl.cpp -- stand-in for the outside library that makes Program Manager groups (ordinal
// 100) and items (ordinal 103). It sends Program Manager's DDE commands to the "PROGMAN" service
// (the shell answers them) and journals each call with the outcome.
#include <windows.h>
#include <ddeml.h>

#include <string>

#include "standins/common/journal.h"

namespace {

std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("(null)"); }

HDDEDATA CALLBACK NoCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// A DDE argument: quoted, with the characters that would end it left out.
std::string Argument(const char* s) {
  std::string out = "\"";
  for (const char* p = s ? s : ""; *p; ++p)
    if (*p != '"' && *p != ')' && *p != ']' && *p != '\r' && *p != '\n') out += *p;
  return out + "\"";
}

// Sends one command; true when Program Manager took it.
bool Execute(const std::string& command) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, NoCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  HCONV conversation = DdeConnect(instance, name, name, nullptr);
  bool ok = false;
  if (conversation) {
    HDDEDATA r = DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(command.c_str())),
                                      static_cast<DWORD>(command.size() + 1), conversation, nullptr, 0, XTYP_EXECUTE,
                                      10000, nullptr);
    ok = r != nullptr;
    DdeDisconnect(conversation);
  }
  DdeFreeStringHandle(instance, name);
  DdeUninitialize(instance);
  return ok;
}

}  // namespace

extern "C" int WINAPI ProgmanCreateGroup(const char* caption, const char* group_file) {
  bool ok = caption && *caption && Execute("[CreateGroup(" + Argument(caption) + ")][ShowGroup(" + Argument(caption) + ",1)]");
  standin::Journal("TK5DINTL 100", Text(caption) + " " + Text(group_file) + (ok ? " done" : " failed"));
  return ok ? 1 : 0;
}

extern "C" int WINAPI ProgmanAddItem(const char* command_line, const char* description, const char* icon_file,
                                     short icon_index) {
  bool ok = command_line && *command_line &&
            Execute("[AddItem(" + Argument(command_line) + "," + Argument(description) + "," + Argument(icon_file) +
                    "," + std::to_string(icon_index) + ")]");
  standin::Journal("TK5DINTL 103", Text(command_line) + " " + Text(description) + " " + Text(icon_file) + " " +
                                       std::to_string(icon_index) + (ok ? " done" : " failed"));
  return ok ? 1 : 0;
}
