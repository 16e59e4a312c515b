// module_res.h -- control and string ids that every module's "UNZIPDLG", "DirSelect" and string table share.
#pragma once

#define IDC_UNZIP_TITLE 116
#define IDC_UNZIP_FOLDER 113
#define IDC_UNZIP_OPTIONS 114
#define IDC_UNZIP_TAGGED 117
#define IDC_UNZIP_HIGHLIGHTED 118
#define IDC_UNZIP_ALL 119
#define IDC_UNZIP_BROWSE 124
#define IDC_UNZIP_OVERWRITE 151
#define IDC_UNZIP_CREATE_DIRS 202
#define IDC_UNZIP_SETTINGS 206
#define IDC_UNZIP_HELP 211

#define IDS_FOLDER_MISSING 502
#define IDS_CAPTION_QUESTION 503
#define IDS_FILE_AS_FOLDER 504
#define IDS_CAPTION_ERROR 505
#define IDS_CANNOT_CREATE_FOLDER 506
