// front_res.h -- resource ids of VTSETUP's front end, shared by its .rc files and its code.
#pragma once

// The program's icon.
#define IDI_VANTOR 104

// Dialogs: the log window, welcome and folder, the console's input, the finish dialogs.
#define IDD_LOG 102
#define IDD_WELCOME 103
#define IDD_INPUT 105
#define IDD_FINISH 700
#define IDD_FINISH_RESTART 705

// Controls.
#define IDC_LOG_EDIT 1000
#define IDC_PATH 1000
#define IDC_INPUT_LINE 1000
#define IDC_FINISH_TEXT 1000
#define IDC_CONTINUE 403

// The program's string table.
#define IDS_OPEN_FAILED 1
#define IDS_CONTINUE_Q 2
#define IDS_EXTRACTING 3
#define IDS_TITLE 4
#define IDS_PAINTED_TITLE 5
#define IDS_FINISH_TEXT 8
#define IDS_FAILED 9
#define IDS_USE_BESIDE 10
#define IDS_BESIDE_IGNORED 11
#define IDS_NOT_REGISTERED 12
#define IDS_SHORTCUT_FAILED 13
#define IDS_REGISTER_FAILED 14
#define IDS_STEPS_FAILED 15

// Numbers of the scrambled string table (installer/engine/base/tv_strings.txt).
#define IDS_PRODUCT 0
#define IDS_INPUT_TITLE 1
#define IDS_CONTINUE 2

// The longest install folder the welcome dialog takes: the engine's paths are 256 bytes, and
// members' names need room behind the folder.
#define VTSETUP_FOLDER_MAX 160
