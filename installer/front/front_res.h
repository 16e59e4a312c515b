// front_res.h -- resource ids of VTSETUP's front end, shared by its .rc files and its code.
#pragma once

// The console's input dialog, "Enter input".
#define IDD_INPUT 105
#define IDC_INPUT_LINE 1000

// Numbers of the scrambled string table (installer/engine/tv_strings.txt).
#define IDS_PRODUCT 0
#define IDS_INPUT_TITLE 1
#define IDS_CONTINUE 2
