// setup_res.h -- KVGSETUP's resource ids, shared by setup.rc and the code.
#pragma once

// Strings.
#define IDS_ERROR 507
#define IDS_CANNOT_CREATE_DIR 508
#define IDS_UNPACK_FAILED 509
#define IDS_YES 516
#define IDS_NO 517

// Welcome.
#define IDC_WELCOME_TEXT 136
// WhereTo.
#define IDC_INSTALL_DIR 101
#define IDC_BROWSE 103
// Copying.
#define IDC_COPY_NAME 100
#define IDC_COPY_GROUP 101
#define IDC_COPY_BAR 104
// The message box.
#define IDC_MSG_ICON 135
#define IDC_MSG_TEXT 110

// The folder chooser's template: the standard open-dialog ids.
#define IDC_DS_FOLDER 1088
#define IDC_DS_TYPE_LABEL 1089
#define IDC_DS_NAME_LABEL 1090
#define IDC_DS_DRIVES_LABEL 1091
#define IDC_DS_FILES 1120
#define IDC_DS_FOLDERS 1121
#define IDC_DS_TYPES 1136
#define IDC_DS_DRIVES 1137
#define IDC_DS_NAME 1152
#define IDC_DS_HELP 1038
#define IDC_DS_READONLY 1040
