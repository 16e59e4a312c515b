/* unzip_res.h -- resource ids of the unzip engine, shared by unzip.rc and the code. */
#pragma once

/* Dialog controls */
#define IDC_STATUS_LINE 250
#define IDC_STATUS_GROUP 251
#define IDC_REPLACE_NAME 150
#define IDC_REPLACE_RENAME 151
#define IDC_REPLACE_OVERWRITE 152
#define IDC_REPLACE_ALL 153
#define IDC_REPLACE_SKIP 154
#define IDC_REPLACE_GROUP 155
#define IDC_INPUT_OLD_NAME 200
#define IDC_INPUT_NEW_NAME 201

/* Messages (string table) */
#define IDS_DISK_FULL 1039
#define IDS_SET_FILETIME_FAILED 1040
#define IDS_SET_ATTRIBUTES_FAILED 1041
#define IDS_CANT_FIND_ZIPFILE 1029
#define IDS_BAD_COMBINATION 1043
#define IDS_CANT_CREATE_LOG 1044
#define IDS_OUT_OF_MEMORY 1045
#define IDS_CANT_FIND_DIRECTORY 1046
#define IDS_VIEW_ERRORS 1100
#define IDS_STATUS_CAPTION 1101
