// mail.h -- the Mail menu through Simple MAPI, bound by name from "MAPI32.DLL" at start.
#pragma once

#include <windows.h>

extern HMODULE MapiLibrary;
extern int MailLoggedOn;

// 0 when bound; 2 when the library is missing or does not load; 4 when an entry is missing
// (the library is then freed and no entry stays bound).
int LoadMapi();
int UnloadMapi();
// The message Send Mail offers: empty subject and text, no recipients, no files.
void InitMailMessage();
// The zero-filled blocks of the message identifiers, the subject and the text.
void AllocateMailBlocks();
void FreeMailBlocks();
// Test seam: the library to bind instead of "MAPI32.DLL" (null: the system's).
void SetMailLibraryForTests(const char* path);
