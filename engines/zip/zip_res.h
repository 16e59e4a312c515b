/* zip_res.h -- resource ids of the zip engine, shared by zip.rc and the code. */
#pragma once

/* Progress window "StatusWin" */
#define IDC_STATUS_LINE 100
#define IDC_STATUS_FRAME 101

/* Comment dialog "COMMENTS" */
#define IDC_COMMENT_TEXT 150
#define IDC_COMMENT_NAME 151
#define IDC_COMMENT_FRAME 152

/* Error texts (string table): the codes' rows and the strings beside them */
#define IDS_CANT_CREATE_ZIP 1000
#define IDS_CANT_OPEN_ZIP 1001
#define IDS_SEEK_ERROR 1002
#define IDS_CANT_READ_ZIP 1003
#define IDS_CANT_WRITE_ZIP 1004
#define IDS_TEMP_ZIP 1005
#define IDS_UNEXPECTED_EOF 1006
#define IDS_BAD_HEADER 1007
#define IDS_OUT_OF_MEMORY 1008
#define IDS_INTERNAL_ERROR 1009
#define IDS_TOO_LARGE 1010
#define IDS_BAD_COMMENT 1011
#define IDS_INTERRUPTED 1012
#define IDS_NOTHING_TO_DO 1013
#define IDS_BAD_SYNTAX 1014
#define IDS_CANT_FIND_ZIP 1016
#define IDS_UNKNOWN_ERROR 1017
#define IDS_NO_TEMP_DIR 1018
#define IDS_CANT_CREATE_LOG 1019

/* Other texts */
#define IDS_VIEW_ERRORS 1100
#define IDS_BUILDING_LIST 1101
#define IDS_ZIPPING_FILE 1102
