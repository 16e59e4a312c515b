// drivebar_res.h -- KVBB32's resource and command ids, shared by drivebar.rc and the code.
#pragma once

#define IDM_KVL_MENU_NAME "KVL"

// Commands of the bar's popup menu.
#define IDM_ALWAYS_VISIBLE 300
#define IDM_CLOSE_ALL_KV 301
#define IDM_HELP 302
#define IDM_ORIENTATION 304
#define IDM_MOVE 61456
#define IDM_CLOSE 61536

// The private message of the file manager: the drives have changed.
#define WM_DRIVES_CHANGED 1325

#define IDC_DRIVE_LIST 1
