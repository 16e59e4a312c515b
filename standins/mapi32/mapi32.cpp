// mapi32.cpp -- stand-in for the system's Simple MAPI library. Every call is journalled with its
// arguments; the inbox comes from the file named in TK_MAPI_INBOX (one "id|subject" a line),
// read at log-on; TK_MAPI_LOGON=fail makes the log-on fail.
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standins/common/journal.h"

namespace {

// Answers Simple MAPI calls from a small in-memory inbox and journals each one. A successful
// MAPILogon fills Inbox, which MAPIFindNext walks, MAPIReadMail reads and MAPIDeleteMail shrinks;
// before that it is empty and they find nothing. The sending calls report success without sending,
// while saving, addressing, details and resolving report that they are not supported. Each
// successful log-on hands out the same session value, and only MAPILogoff tests it.
constexpr LHANDLE kSession = 0x5151;

struct Message {
  std::string id, subject;
};
std::vector<Message> Inbox;

// Unset, empty and too long all give "": when buf is too small, the call returns the size needed,
// which is more than sizeof buf.
std::string Env(const char* name) {
  char buf[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? buf : "";
}

std::string Text(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }
std::string Num(unsigned long v) { return std::to_string(v); }
// The journal tells only whether there was a window, as handle values change from run to run.
std::string Parent(ULONG_PTR ui) { return ui ? "frame" : "none"; }

void Log(const std::string& line) { standin::Journal("mapi32", line); }

// Clears first, so a missing variable or file leaves an empty inbox and the log-on still succeeds.
void LoadInbox() {
  Inbox.clear();
  std::string path = Env("TK_MAPI_INBOX");
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  char line[600];
  while (std::fgets(line, sizeof line, f)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t bar = s.find('|');
    if (s.empty()) continue;
    // The first bar splits the line: "7|a|b" gives id "7" and subject "a|b". Without a bar the
    // whole line is the id.
    Inbox.push_back({s.substr(0, bar), bar == std::string::npos ? "" : s.substr(bar + 1)});
  }
  std::fclose(f);
}

// Gives the first match, or -1 for a null or unknown id. The index holds only until the next
// delete or log-on.
int Find(const char* id) {
  for (size_t i = 0; i < Inbox.size(); ++i)
    if (id && Inbox[i].id == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

extern "C" {

ULONG WINAPI MAPILogon(ULONG_PTR ui, LPSTR profile, LPSTR password, FLAGS flags, ULONG, LPLHANDLE session) {
  bool fail = Env("TK_MAPI_LOGON") == "fail";
  Log("MAPILogon parent=" + Parent(ui) + " profile=" + Text(profile) + " password=" + Text(password) + " flags=" + Num(flags) +
      (fail ? " -> fail" : ""));
  if (fail) return MAPI_E_LOGIN_FAILURE;
  // Reads the file anew, so messages deleted since the last log-on come back.
  LoadInbox();
  if (session) *session = kSession;
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPILogoff(LHANDLE session, ULONG_PTR ui, FLAGS flags, ULONG) {
  Log("MAPILogoff session=" + Num(session) + " parent=" + Parent(ui) + " flags=" + Num(flags));
  return session == kSession ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR ui, lpMapiMessage m, FLAGS flags, ULONG) {
  std::string what = m ? "subject=" + Text(m->lpszSubject) + " text=" + Text(m->lpszNoteText) +
                             " recipients=" + Num(m->nRecipCount) + " files=" + Num(m->nFileCount) +
                             " date=" + Text(m->lpszDateReceived) + " msgflags=" + Num(m->flFlags)
                       : "message=null";
  Log("MAPISendMail session=" + Num(session) + " parent=" + Parent(ui) + " " + what + " flags=" + Num(flags));
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPISendDocuments(ULONG_PTR ui, LPSTR delim, LPSTR paths, LPSTR names, ULONG) {
  Log("MAPISendDocuments parent=" + Parent(ui) + " delim=" + Text(delim) + " paths=" + Text(paths) + " names=" + Text(names));
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPIFindNext(LHANDLE session, ULONG_PTR ui, LPSTR type, LPSTR seed, FLAGS flags, ULONG, LPSTR id) {
  std::string line = "MAPIFindNext session=" + Num(session) + " parent=" + Parent(ui) + " type=" + Text(type) +
                     " seed=" + Text(seed) + " flags=" + Num(flags);
  // A null or empty seed starts at the first message. With ids a and b, seed a makes next 1 and
  // finds b, while seed b makes it 2, the end. An unknown seed ends the search too, so the id of a
  // deleted message cannot carry it on.
  size_t next = 0;
  if (seed && seed[0]) {
    int at = Find(seed);
    next = at < 0 ? Inbox.size() : static_cast<size_t>(at) + 1;
  }
  if (next >= Inbox.size()) {
    Log(line + " -> none");
    return MAPI_E_NO_MESSAGES;
  }
  // Copies at most 511 characters and a zero, so id needs room for 512 bytes.
  lstrcpynA(id, Inbox[next].id.c_str(), 512);
  Log(line + " -> " + Inbox[next].id);
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPIReadMail(LHANDLE session, ULONG_PTR ui, LPSTR id, FLAGS flags, ULONG, lpMapiMessage* out) {
  int at = Find(id);
  Log("MAPIReadMail session=" + Num(session) + " parent=" + Parent(ui) + " id=" + Text(id) + " flags=" + Num(flags) +
      (at < 0 ? " -> invalid" : ""));
  if (at < 0) return MAPI_E_INVALID_MESSAGE;
  // One block: the record and its subject behind it, freed by MAPIFreeBuffer.
  const std::string& subject = Inbox[static_cast<size_t>(at)].subject;
  // The zeroed block leaves the fields other than the subject null or 0. The extra byte is for the
  // closing zero: "Hello" takes 6 bytes behind the record.
  auto* m = static_cast<MapiMessage*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(MapiMessage) + subject.size() + 1));
  char* text = reinterpret_cast<char*>(m + 1);
  lstrcpyA(text, subject.c_str());
  m->lpszSubject = text;
  *out = m;
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPISaveMail(LHANDLE session, ULONG_PTR ui, lpMapiMessage, FLAGS flags, ULONG, LPSTR id) {
  Log("MAPISaveMail session=" + Num(session) + " parent=" + Parent(ui) + " id=" + Text(id) + " flags=" + Num(flags));
  return MAPI_E_NOT_SUPPORTED;
}

ULONG WINAPI MAPIDeleteMail(LHANDLE session, ULONG_PTR ui, LPSTR id, FLAGS flags, ULONG) {
  int at = Find(id);
  Log("MAPIDeleteMail session=" + Num(session) + " parent=" + Parent(ui) + " id=" + Text(id) + " flags=" + Num(flags) +
      (at < 0 ? " -> invalid" : ""));
  if (at < 0) return MAPI_E_INVALID_MESSAGE;
  // Only the list in memory shrinks: the file is not written, and later messages move down one
  // place.
  Inbox.erase(Inbox.begin() + at);
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPIFreeBuffer(LPVOID p) {
  Log(std::string("MAPIFreeBuffer ") + (p ? "block" : "null"));
  // Must match the HeapAlloc in MAPIReadMail, the one call here that hands out a block.
  if (p) HeapFree(GetProcessHeap(), 0, p);
  return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPIAddress(LHANDLE session, ULONG_PTR ui, LPSTR caption, ULONG, LPSTR, ULONG, lpMapiRecipDesc, FLAGS, ULONG,
                         LPULONG count, lpMapiRecipDesc* out) {
  Log("MAPIAddress session=" + Num(session) + " parent=" + Parent(ui) + " caption=" + Text(caption));
  // Clears the results, so a caller that looks at them despite the error finds an empty list.
  if (count) *count = 0;
  if (out) *out = nullptr;
  return MAPI_E_NOT_SUPPORTED;
}

ULONG WINAPI MAPIDetails(LHANDLE session, ULONG_PTR ui, lpMapiRecipDesc, FLAGS, ULONG) {
  Log("MAPIDetails session=" + Num(session) + " parent=" + Parent(ui));
  return MAPI_E_NOT_SUPPORTED;
}

#ifndef TK_MAPI_PARTIAL
// Left out when TK_MAPI_PARTIAL is defined, which gives a library without this entry.
ULONG WINAPI MAPIResolveName(LHANDLE session, ULONG_PTR ui, LPSTR name, FLAGS, ULONG, lpMapiRecipDesc* out) {
  Log("MAPIResolveName session=" + Num(session) + " parent=" + Parent(ui) + " name=" + Text(name));
  if (out) *out = nullptr;
  return MAPI_E_NOT_SUPPORTED;
}
#endif

}  // extern "C"
