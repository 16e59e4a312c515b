// mail.cpp -- Simple MAPI: binding, the Mail menu's commands and states, the toolbar's mail
// button, and bringing up the mail program after a message was read.
#include "manager/frame/mail.h"

#include <mapi.h>

#include <string>

#include "manager/frame/commands.h"
#include "manager/frame/core/frame_rules.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Binds the Simple MAPI functions by name at start and runs the mail commands through them.
// LoadMapi fills the function pointers from one table, all or none, so MailCommand tests just one
// of them before it uses the others. Logging on stores a handle in MailSession, which the later
// calls pass on, and the results of logging on or off, finding, reading and deleting decide which
// menu items change. The texts and identifiers sit in global blocks that must be allocated before
// InitMailMessage takes pointers into them.
HMODULE MapiLibrary = nullptr;
int MailLoggedOn = 0;

namespace {

LPMAPILOGON Logon;
LPMAPILOGOFF Logoff;
LPMAPISENDMAIL SendMail;
LPMAPISENDDOCUMENTS SendDocuments;
LPMAPIFINDNEXT FindNext;
LPMAPIREADMAIL ReadMail;
LPMAPISAVEMAIL SaveMail;
LPMAPIDELETEMAIL DeleteMail;
LPMAPIFREEBUFFER FreeBuffer;
LPMAPIADDRESS Address;
LPMAPIDETAILS Details;
LPMAPIRESOLVENAME ResolveName;

// The slot is the address of a typed pointer seen as a FARPROC*, so one loop can bind functions of
// different signatures.
struct Entry {
  const char* name;
  FARPROC* slot;
};
const Entry kEntries[] = {
    {"MAPILogon", reinterpret_cast<FARPROC*>(&Logon)},
    {"MAPILogoff", reinterpret_cast<FARPROC*>(&Logoff)},
    {"MAPISendMail", reinterpret_cast<FARPROC*>(&SendMail)},
    {"MAPISendDocuments", reinterpret_cast<FARPROC*>(&SendDocuments)},
    {"MAPIFindNext", reinterpret_cast<FARPROC*>(&FindNext)},
    {"MAPIReadMail", reinterpret_cast<FARPROC*>(&ReadMail)},
    {"MAPISaveMail", reinterpret_cast<FARPROC*>(&SaveMail)},
    {"MAPIDeleteMail", reinterpret_cast<FARPROC*>(&DeleteMail)},
    {"MAPIFreeBuffer", reinterpret_cast<FARPROC*>(&FreeBuffer)},
    {"MAPIAddress", reinterpret_cast<FARPROC*>(&Address)},
    {"MAPIDetails", reinterpret_cast<FARPROC*>(&Details)},
    {"MAPIResolveName", reinterpret_cast<FARPROC*>(&ResolveName)},
};

std::string LibraryForTests;
// The flags word Read and Delete pass.
constexpr FLAGS kReadFlags = 8;

LHANDLE MailSession = 0;
// 1 makes the next FindNextItem start from the first message; that call sets it back to 0.
int MailFindFirst = 0;
lpMapiMessage MailReadMessage = nullptr;
MapiMessage MailMessage = {};
MapiRecipDesc MailOriginator = {};
char MailDateReceived[] = "1980/01/01 12:00";

// MailMessageId, MailSeedMessageId (514 bytes each), MailSubject (514), MailNoteText (4,098).
enum { kMessageId, kSeedId, kSubject, kNoteText };
HGLOBAL MailBlocks[4] = {};
// A pointer here means the block of the same index holds one lock, which FreeMailBlocks gives
// back.
char* Locked[4] = {};

// Locks a block on first use and keeps it locked, so the pointer stays valid until FreeMailBlocks.
// Null when the block was not allocated or cannot be locked.
char* Block(int which) {
  if (!Locked[which] && MailBlocks[which]) Locked[which] = static_cast<char*>(GlobalLock(MailBlocks[which]));
  return Locked[which];
}

void ClearEntries() {
  for (const Entry& e : kEntries) *e.slot = nullptr;
}

// Works on the menu the frame has now. Items named in neither list keep their state.
void SetItems(std::initializer_list<UINT> enable, std::initializer_list<UINT> gray) {
  HMENU menu = FrameWindow ? GetMenu(FrameWindow) : nullptr;
  if (!menu) return;
  for (UINT id : enable) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
  for (UINT id : gray) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

ULONG_PTR Parent(HWND frame) { return reinterpret_cast<ULONG_PTR>(frame); }

// The message was read: show the mail program that holds it, or start it.
void BringUpMailProgram() {
  // The high bit is set on Windows 95, 98 and Me and clear on NT.
  if (GetVersion() & 0x80000000u) {
    if (HWND inbox = FindWindowA("Inbox - Microsoft Exchange", nullptr)) {
      ShowWindow(inbox, SW_SHOWNORMAL);
      return;
    }
    char command[261] = "";
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "msgfile\\shell\\open\\command", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      // One byte less than the buffer, because a registry string may come back without its
      // terminator: after a full 260 bytes the zero at command[260] still ends it.
      DWORD size = 260, type = 0;
      if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size) != ERROR_SUCCESS)
        command[0] = 0;
      command[260] = 0;
      RegCloseKey(key);
    }
    // The registry's text names a program; its arguments are not ours to pass on.
    std::string program = mgr::MailProgramFromOpenCommand(command);
    if (!program.empty()) WinExec(program.c_str(), SW_SHOW);
    return;
  }
  if (HWND mail = FindWindowA("MS Mail32 Appframe", nullptr)) {
    ShowWindow(mail, SW_SHOWNORMAL);
    return;
  }
  WinExec("MSMAIL32.EXE", SW_SHOW);
}

void FindNextItem(HWND frame) {
  char* seed = Block(kSeedId);
  char* id = Block(kMessageId);
  if (!seed || !id) return;
  // An empty seed makes MAPIFindNext begin with the first message. Otherwise the last identifier
  // found becomes the seed, and the search goes on from there.
  if (MailFindFirst == 1) {
    MailFindFirst = 0;
    seed[0] = 0;
  } else {
    lstrcpynA(seed, id, 514);
  }
  ULONG r = FindNext(MailSession, Parent(frame), nullptr, seed, 0, 0, id);
  // Finding a message enables Read but not Delete, which a successful read enables in MailCommand.
  if (r == SUCCESS_SUCCESS) SetItems({CMD_MAIL_FIND_NEXT, CMD_MAIL_READ}, {});
  else SetItems({}, {CMD_MAIL_FIND_NEXT, CMD_MAIL_READ, CMD_MAIL_DELETE});
}

}  // namespace

void SetMailLibraryForTests(const char* path) { LibraryForTests = path ? path : ""; }

void AllocateMailBlocks() {
  const SIZE_T sizes[4] = {514, 514, 514, 4098};
  for (int i = 0; i < 4; ++i)
    if (!MailBlocks[i]) MailBlocks[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
}

void FreeMailBlocks() {
  for (int i = 0; i < 4; ++i) {
    if (Locked[i]) GlobalUnlock(MailBlocks[i]);
    Locked[i] = nullptr;
    if (MailBlocks[i]) GlobalFree(MailBlocks[i]);
    MailBlocks[i] = nullptr;
  }
  // Both pointed into the blocks just freed.
  MailMessage.lpszSubject = MailMessage.lpszNoteText = nullptr;
}

int LoadMapi() {
  const char* name = LibraryForTests.empty() ? "MAPI32.DLL" : LibraryForTests.c_str();
  OFSTRUCT of = {};
  if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) return 2;
  MapiLibrary = LoadLibraryA(name);
  if (!MapiLibrary) return 2;
  for (const Entry& e : kEntries) {
    *e.slot = GetProcAddress(MapiLibrary, e.name);
    // One missing entry undoes the whole binding: if the third name fails, the two pointers
    // already set would lead into an unloaded library, so all are reset.
    if (!*e.slot) {
      FreeLibrary(MapiLibrary);
      MapiLibrary = nullptr;
      ClearEntries();
      return 4;
    }
  }
  return 0;
}

int UnloadMapi() {
  ClearEntries();
  if (MapiLibrary) FreeLibrary(MapiLibrary);
  MapiLibrary = nullptr;
  MailSession = 0;
  MailLoggedOn = 0;
  return 0;
}

void InitMailMessage() {
  MailMessage = MapiMessage{};
  MailOriginator = MapiRecipDesc{};
  // Null if AllocateMailBlocks has not run before this.
  MailMessage.lpszSubject = Block(kSubject);
  MailMessage.lpszNoteText = Block(kNoteText);
  MailMessage.lpszDateReceived = MailDateReceived;
  MailMessage.flFlags = MAPI_UNREAD;
  MailMessage.lpOriginator = &MailOriginator;
}

int BindMail(HWND) {
  int result = LoadMapi();
  InitMailMessage();
  if (result != 0 && ManagerMenu)
    for (UINT id : {CMD_MAIL_LOG_ON, CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ,
                    CMD_MAIL_DELETE})
      EnableMenuItem(ManagerMenu, id, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  return result;
}

void UnbindMail() { UnloadMapi(); }

LRESULT MailCommand(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  // LoadMapi binds all entries or none, so a null Logon stands for a library that is not bound.
  if (!Logon) return 0;
  switch (LOWORD(wparam)) {
    case CMD_MAIL_LOG_ON:
      MailLoggedOn = 1;
      if (Logon(Parent(frame), nullptr, nullptr, MAPI_LOGON_UI, 0, &MailSession) == SUCCESS_SUCCESS)
        SetItems({CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST}, {CMD_MAIL_LOG_ON, CMD_MAIL_FIND_NEXT});
      break;
    case CMD_MAIL_LOG_OFF:
      if (Logoff(MailSession, Parent(frame), 0, 0) == SUCCESS_SUCCESS) {
        MailLoggedOn = 0;
        SetItems({CMD_MAIL_LOG_ON}, {CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ,
                                     CMD_MAIL_DELETE});
      }
      break;
    case CMD_MAIL_SEND:
      SendMail(MailSession, Parent(frame), &MailMessage, MAPI_DIALOG, 0);
      break;
    case CMD_MAIL_FIND_FIRST:
      MailFindFirst = 1;
      FindNextItem(frame);
      break;
    case CMD_MAIL_FIND_NEXT:
      FindNextItem(frame);
      break;
    case CMD_MAIL_READ:
      if (Block(kMessageId) &&
          ReadMail(MailSession, Parent(frame), Block(kMessageId), kReadFlags, 0, &MailReadMessage) == SUCCESS_SUCCESS) {
        // MAPI allocated the message, so MAPI has to free it. Its content is not used: success
        // alone enables Delete and brings up the mail program.
        FreeBuffer(MailReadMessage);
        MailReadMessage = nullptr;
        SetItems({CMD_MAIL_DELETE}, {});
        BringUpMailProgram();
      } else {
        MessageBeep(MB_ICONEXCLAMATION);
      }
      break;
    case CMD_MAIL_DELETE:
      if (Block(kMessageId) && DeleteMail(MailSession, Parent(frame), Block(kMessageId), kReadFlags, 0) == SUCCESS_SUCCESS)
        SetItems({}, {CMD_MAIL_READ, CMD_MAIL_DELETE});
      break;
    case CMD_MAIL_BUTTON:
      if (!MailLoggedOn) {
        // SendMessageA returns after the command has been handled, so logging on, sending and
        // logging off run in this order. When MailLoggedOn is set, only the send command goes out
        // and no log-off follows.
        for (UINT id : {CMD_MAIL_LOG_ON, CMD_MAIL_SEND, CMD_MAIL_LOG_OFF}) SendMessageA(frame, message, id, lparam);
      } else {
        SendMessageA(frame, message, CMD_MAIL_SEND, lparam);
      }
      break;
  }
  return 1;
}
