// progman.cpp -- tkprogman.exe, a stand-in for Program Manager's DDE interface: it serves the
// service and topic "PROGMAN", carries out CreateGroup, ShowGroup, DeleteGroup, AddItem,
// DeleteItem, ReplaceItem and ExitProgman over groups it keeps in memory, answers requests for a
// group ("name",file,count and a line per item), for "Groups", and for "TKPROGMAN" (the tests'
// probe), and journals every execute string and its outcome (TK_JOURNAL).
// Usage: tkprogman [process id]; it ends with that process, or on ExitProgman.
#include <windows.h>
#include <ddeml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "standins/common/journal.h"
#include "standins/progman/progman_commands.h"

namespace {

using standin::progman::Command;
using standin::progman::Groups;

// These globals are shared by WinMain, Execute and DdeProc without a lock: DDEML calls DdeProc on
// the thread that initialised it, while that thread handles messages.
DWORD g_instance = 0;
HSZ g_service = nullptr;
Groups g_groups;
bool g_exit = false;

// The whole text is parsed before anything runs, so a malformed string changes nothing. A refused
// command stops the rest, but earlier ones keep their effect: "[CreateGroup(A)][Foo]" creates A
// and returns "refused Foo". ExitProgman only sets a flag, and the commands after it still run.
std::string Execute(const std::string& text) {
  std::vector<Command> commands;
  if (!standin::progman::ParseCommands(text, &commands)) return "malformed";
  for (const Command& c : commands) {
    if (lstrcmpiA(c.name.c_str(), "ExitProgman") == 0) {
      g_exit = true;
      continue;
    }
    if (!g_groups.Run(c)) return "refused " + c.name;
  }
  return "done";
}

// The length includes the terminating NUL, so an empty group list still goes out as one byte.
HDDEDATA Reply(HSZ item, const std::string& text) {
  return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                             DWORD(text.size() + 1), 0, item, CF_TEXT, 0);
}

HDDEDATA CALLBACK DdeProc(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      // Service and topic share one name, so both handles are compared with g_service. A nonzero
      // result accepts the conversation.
      return reinterpret_cast<HDDEDATA>(
          UINT_PTR(DdeCmpStringHandles(hsz1, g_service) == 0 && DdeCmpStringHandles(hsz2, g_service) == 0));
    case XTYP_EXECUTE: {
      // With no buffer, DdeGetData only reports the size.
      DWORD size = DdeGetData(data, nullptr, 0, 0);
      std::string text(size, '\0');
      if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(&text[0]), size, 0);
      // Cuts at the first NUL, so the terminator the client sends does not reach the parser or the
      // journal.
      text.resize(std::string(text.c_str()).size());
      std::string outcome = Execute(text);
      standin::Journal("progman", "execute [" + text + "] " + outcome);
      // Posting lets this callback still return its answer; the loop in WinMain sees WM_QUIT
      // afterwards.
      if (g_exit) PostQuitMessage(0);
      return reinterpret_cast<HDDEDATA>(UINT_PTR(outcome == "done" ? DDE_FACK : DDE_FNOTPROCESSED));
    }
    case XTYP_REQUEST: {
      if (format != CF_TEXT) return nullptr;
      char item[300] = "";
      DdeQueryStringA(g_instance, hsz2, item, sizeof item, CP_WINANSI);
      standin::Journal("progman", std::string("request [") + item + "]");
      // The fixed item names are tested before the groups, so they win over a group of the same
      // name.
      if (lstrcmpiA(item, "TKPROGMAN") == 0) return Reply(hsz2, "tkprogman");
      if (lstrcmpiA(item, "Groups") == 0 || lstrcmpiA(item, "PROGMAN") == 0) return Reply(hsz2, g_groups.GroupList());
      const standin::progman::Group* g = g_groups.Find(item);
      return g ? Reply(hsz2, g_groups.GroupReply(*g)) : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR args, int) {
  HANDLE parent = nullptr;
  // A missing or non-numeric argument gives 0, and then no process is watched.
  DWORD pid = DWORD(std::strtoul(args ? args : "", nullptr, 10));
  if (pid) parent = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (DdeInitializeA(&g_instance, DdeProc,
                     APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_FAIL_ADVISES | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
      DMLERR_NO_ERROR)
    return 1;
  g_service = DdeCreateStringHandleA(g_instance, "PROGMAN", CP_WINANSI);
  if (!DdeNameService(g_instance, g_service, nullptr, DNS_REGISTER)) return 1;
  standin::Journal("progman", "ready");
  for (;;) {
    DWORD wake = parent ? MsgWaitForMultipleObjects(1, &parent, FALSE, INFINITE, QS_ALLINPUT)
                        : MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    // Without a parent handle, WAIT_OBJECT_0 means that a message has arrived, so the handle must
    // be tested too.
    if (parent && wake == WAIT_OBJECT_0) break;
    MSG msg;
    bool quit = false;
    // The queue is emptied before waiting again, because the wait does not wake for messages that
    // were already seen and left there.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (quit) break;
  }
  // The DDE instance goes last, since unregistering the name and freeing its string handle both
  // need it.
  DdeNameService(g_instance, g_service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(g_instance, g_service);
  DdeUninitialize(g_instance);
  if (parent) CloseHandle(parent);
  return 0;
}
