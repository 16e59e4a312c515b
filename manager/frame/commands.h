// commands.h -- the frame's own small commands, mail, and the user's Applications and Macros.
#pragma once

#include <windows.h>

#define TK_COMMAND(name) LRESULT name(HWND frame, UINT message, WPARAM wparam, LPARAM lparam)
TK_COMMAND(ExitCommand);
TK_COMMAND(CascadeWindows);
TK_COMMAND(TileWindows);
TK_COMMAND(ArrangeIconsCommand);
TK_COMMAND(HelpContentsCommand);
TK_COMMAND(HelpSearchCommand);
TK_COMMAND(HelpOnHelpCommand);
TK_COMMAND(AboutBoxDialog);
TK_COMMAND(TechSupportDialog);
TK_COMMAND(MailCommand);
TK_COMMAND(RunApplicationItem);
TK_COMMAND(RunMacroItem);
#undef TK_COMMAND

// The handler the command table gives an id, null for the ids it leaves to the default
// processing.
using FrameHandler = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
FrameHandler FindFrameCommand(UINT id);

// Binds Simple MAPI; on failure the Mail items are greyed. UnbindMail releases it.
int BindMail(HWND frame);
void UnbindMail();
