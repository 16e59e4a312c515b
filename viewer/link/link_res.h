// link_res.h -- PMKVLINK's resource ids: dialogs' controls, the context menu, strings, messages.
#pragma once

// "Unzippin"
#define IDC_UNZIPPING_TITLE 233
#define IDC_UNZIPPING_FILE 505
#define IDC_UNZIPPING_PERCENT 231
#define IDC_UNZIPPING_BAR 232
// "GetPassword"
#define IDC_PASSWORD 205
// "Scanning"
#define IDC_SCAN_REPORT 109
// "checkout1"
#define IDC_CHECKOUT_SCAN 217
// "COExists"
#define IDC_COEXISTS_TEXT 505
// "COSave"
#define IDC_COSAVE_NAME 215
#define IDC_COSAVE_PATH 209
#define IDC_COSAVE_BROWSE 124
#define IDC_COSAVE_HELP 211

// "ZIPCONTEXT"
#define IDM_CONTEXT_OPEN 90
#define IDM_CONTEXT_VIEW 92
#define IDM_CONTEXT_DELETE 95
#define IDM_CONTEXT_SCAN 96
#define IDM_CONTEXT_CHECKOUT 97
#define IDM_CONTEXT_EXTRACT 98
#define IDM_CONTEXT_SENDTO 99

#define IDS_LINK_QUESTION_CAPTION 503
#define IDS_LINK_LUMBRA 504
#define IDS_LINK_CO_SAVE_QUESTION 505
#define IDS_LINK_ERROR 507
#define IDS_LINK_UNZIPPING 513
#define IDS_LINK_FOLDER_MISSING 502
#define IDS_LINK_NO_TEMP 607
#define IDS_LINK_EXISTS 608
#define IDS_LINK_CANNOT_CREATE 609
#define IDS_LINK_CANNOT_OPEN_TAR 610
// "Unable to extract %s:\r\n%s", then the reasons in the order of the tar walk's refusals.
#define IDS_LINK_REFUSED 611
#define IDS_LINK_NAMES_REFUSED 620
#define IDS_LINK_NOT_KEPT 621
#define IDS_LINK_CANNOT_CREATE_FOLDER 506

// Private messages.
#define WM_LINK_START 1124
#define WM_LINK_FILE_BEGINS 1126
#define WM_LINK_FILE_PERCENT 1127
#define WM_LINK_SCAN_START 1224
