/* manager_res.h -- resource ids of TK53INTL, shared by the .rc scripts and the code.
 * Plain defines only: windres and the C++ compiler both read it. */
#pragma once

/* ---- Bitmaps by number (the other bitmaps, icons and cursors go by name) ---- */
#define IDB_TOOLBAR 102                /* the toolbar strip */
#define IDB_BANNER 426                 /* splash and About box picture */
#define TOOLBAR_IMAGE_COUNT 17         /* images in IDB_TOOLBAR, side by side */
#define TOOLBAR_IMAGE_WIDTH 20
#define TOOLBAR_IMAGE_HEIGHT 17

/* ---- Frame children and archive window children ---- */
#define IDC_ARCHIVE_HEADER 1           /* tkstatic over the archive list */
#define IDC_DIRECTORY_HEADER 2         /* tkstatic over the directory list */
#define IDC_TOOLBAR 100
#define IDC_DRIVE_BUTTON_FIRST 100     /* drive button i of the bar has id 100 + i */
#define IDC_DRIVE_COMBO 162            /* child of the toolbar; its WM_COMMAND reaches the frame */
#define IDC_MDI_CLIENT 188
#define IDC_SPLITTER 191
#define IDC_STATUS_BAR 193
#define IDC_STATUS_HELP 194
#define IDC_STATUS_MODE 196
#define IDC_STATUS_DIR 199
#define IDC_STATUS_ARCHIVE 398
#define IDC_DRIVE_BAR 413
#define IDC_ARCHIVE_LIST_FIRST 1000    /* archive list of slot n: 1000 + n */
#define IDC_DIRECTORY_LIST_FIRST 1032  /* directory list of slot n: 1032 + n */
#define MDI_FIRST_CHILD 5100           /* the MDI client numbers its window-list items from here */

/* ---- Dialog "banner" ---- */
#define IDC_BANNER_PICTURE 427         /* static the splash (and About box) paints IDB_BANNER into */

/* ---- Popup positions of the Manager menu bar, counted from the left ---- */
#define MENU_POS_MACROS 4              /* one more while the active archive window is maximised */
#define MENU_POS_APPLICATIONS 7
#define MENU_POS_WINDOW 8
/* Sub-menu of PopupFile and PopupArchive that the lists track */
#define MENU_POS_LIST_POPUP 0

/* ---- Commands 100-999: list and toolbar commands, Manager menu items ---- */
#define CMD_DRIVE_A 100                /* drive bar: 100 + distance of the letter from A */
#define CMD_DRIVE_LAST 126             /* highest drive command the bar accepts */
#define CMD_TOGGLE_SELECT_ALL 166      /* toolbar: select all / none in the focused list */
#define CMD_MAIL_BUTTON 169            /* toolbar: log on, send, log off */
#define CMD_FOCUS_LISTS 402            /* Tab back into an archive window's lists, or into the drive bar */
#define CMD_DRIVE_KEY 403              /* drive button: Left or Right pressed */
#define CMD_NEW_ARCHIVE 900
#define CMD_COPY_FILES 901
#define CMD_SELECT_ALL_FILES 903       /* File "Select All": the directory list */
#define CMD_RUN 905
#define CMD_EXIT 906
#define CMD_EXTRACT 907
#define CMD_ADD 908
#define CMD_MOVE_TO_ARCHIVE 909
#define CMD_DELETE_MEMBERS 910         /* Edit "Delete": the archive list */
#define CMD_FRESHEN 911
#define CMD_UPDATE 912
#define CMD_SELECT_ALL_MEMBERS 913     /* Edit "Select All": the archive list */
#define CMD_RENAME_IN_ARJ 914
#define CMD_COMMENT_TITLE 915
#define CMD_COMMENT_FILES_ALIAS1 916   /* no menu sends these two; they reach CMD_COMMENT_FILES' operation */
#define CMD_COMMENT_FILES_ALIAS2 917
#define CMD_COMMENT_FILES 918
#define CMD_TEST 919
#define CMD_JOIN_ARJ 920
#define CMD_NONE_SETUP 936             /* placeholder of the Applications popup */
#define CMD_TAMRIK_DEFAULTS 951
#define CMD_SETUP_PRINTER 952
#define CMD_SETUP_APPLICATIONS 953
#define CMD_CASCADE 954
#define CMD_ARRANGE_ICONS 956
#define CMD_ABOUT 960
#define CMD_DELETE 961                 /* Del key and toolbar: the focused list */
#define CMD_RENAME 963
#define CMD_MAKE_DIRECTORY 964
#define CMD_DELETE_DIRECTORY 965       /* no menu, key or button sends it */
#define CMD_CHANGE_DIRECTORY 967
#define CMD_MOVE_FILES 968
#define CMD_FONTS 969
#define CMD_SHOW_TOOLBAR 970
#define CMD_OPEN 972
#define CMD_DELETE_FILES 973           /* File "Delete...": the directory list */
#define CMD_PRINT_LISTING 974
#define CMD_ASSOCIATE 975
#define CMD_ARJ_SWITCHES 977
#define CMD_ZIP_SWITCHES 978
#define CMD_REPAIR_ARJ 979
#define CMD_REPAIR_ZIP 980
#define CMD_SCAN_DRIVE 981
#define CMD_SCAN_DIRECTORY 982
#define CMD_ZIP_TO_ARJ 983
#define CMD_ARJ_TO_ZIP 984
#define CMD_ARC_TO_ARJ 985
#define CMD_ARC_TO_ZIP 986
#define CMD_LZH_TO_ARJ 987
#define CMD_LZH_TO_ZIP 988
#define CMD_ARJ_SELF_EXTRACTOR 989
#define CMD_ZIP_SELF_EXTRACTOR 990
#define CMD_BY_FILE_TYPE 998
#define CMD_NONE_DEFINED 999           /* placeholder of the Macros popup */

/* ---- Commands 1000-1099: Manager menu items, toolbar view buttons ---- */
#define CMD_MODE_EXPRESS 1000
#define CMD_MODE_MANAGER 1001          /* the mode already in force: goes to DefFrameProc */
#define CMD_CONFIRMATION 1002
#define CMD_SETUP_MACROS 1003
#define CMD_SHOW_DRIVE_BAR 1005
#define CMD_NEW_WINDOW 1008
#define CMD_TILE_VERTICAL 1009
#define CMD_TILE_HORIZONTAL 1010
#define CMD_REFRESH 1011
#define CMD_HELP_CONTENTS 1012
#define CMD_HELP_SEARCH 1013
#define CMD_HELP_ON_HELP 1014
#define CMD_ZIP_TO_ZIP2 1016
#define CMD_SELECT_FILES 1017
#define CMD_ARCHIVE_PROGRESS 1019
#define CMD_PROPERTIES 1022
#define CMD_ZIP_OPTIONS 1023
#define CMD_TECH_SUPPORT 1025
#define CMD_NEW_ITEM 1026
#define CMD_NEW_GROUP 1027
#define CMD_CLOSE_ALL 1028
#define CMD_SCAN_ARCHIVE 1030
#define CMD_FILE_STATISTICS 1031
#define CMD_INSTALL_FM_EXT 1032
#define CMD_REMOVE_FM_EXT 1033
#define CMD_CLEAR_ARCHIVE_WINDOW 1052  /* also posted when an archive file has gone */
#define CMD_DEFAULT_ZIP 1053
#define CMD_PARENT_DIR 1054            /* toolbar only */
#define CMD_LONG_NAMES 1055            /* toolbar only */
#define CMD_SHORT_NAMES 1056           /* toolbar only */

/* ---- Commands 4000-4099: Express menu items and the Mail menu ---- */
#define CMD_EXPRESS_NEW 4000
#define CMD_EXPRESS_PRINT_LISTING 4003
#define CMD_EXPRESS_EXIT 4004
#define CMD_EXPRESS_ADD 4005
#define CMD_EXPRESS_MOVE 4006
#define CMD_EXPRESS_DELETE 4007
#define CMD_EXPRESS_FRESHEN 4008
#define CMD_EXPRESS_UPDATE 4009
#define CMD_EXPRESS_TEST 4010
#define CMD_EXPRESS_ARJ_SELF_EXTRACTOR 4024
#define CMD_EXPRESS_ZIP_SELF_EXTRACTOR 4025
#define CMD_EXPRESS_REPAIR_ARJ 4026
#define CMD_EXPRESS_REPAIR_ZIP 4027
#define CMD_EXPRESS_MODE_EXPRESS 4031  /* the mode already in force: goes to DefFrameProc */
#define CMD_EXPRESS_MODE_MANAGER 4032
#define CMD_EXPRESS_ZIP_OPTIONS 4039
#define CMD_EXPRESS_ARCHIVE_PROGRESS 4040
#define CMD_EXPRESS_SETUP_PRINTER 4041
#define CMD_EXPRESS_EXTRACT 4042
#define CMD_MAIL_LOG_ON 4044
#define CMD_MAIL_LOG_OFF 4045
#define CMD_MAIL_SEND 4047
#define CMD_MAIL_FIND_FIRST 4050
#define CMD_MAIL_FIND_NEXT 4051
#define CMD_MAIL_READ 4052
#define CMD_MAIL_DELETE 4053

/* ---- Commands 6000-6135: the user's Applications and Macros items ---- */
#define CMD_FIRST_APP 6000             /* App<n> is 5999 + n */
#define CMD_LAST_APP 6015
#define APP_COUNT 16
#define CMD_FIRST_MACRO 6100           /* Macro<n> is 6099 + n */
#define CMD_LAST_MACRO 6135
#define MACRO_COUNT 36

/* ---- Strings 101-499 ---- */
#define IDS_CANNOT_CREATE_DIALOG 101   /* the template name is appended */
#define IDS_HELP_ADD_REQUEST 232       /* help pane while a menu Add waits for its target */
#define IDS_HELP_MOVE_REQUEST 233
#define IDS_NEED_DIRECTORY_NAME 415
#define IDS_ASK_CREATE_DIRECTORY 421   /* %s: the directory; Yes/No */
#define IDS_ONLY_ZIP_FILES 425

/* ---- Strings 2000-2099: menu help on the status bar, toolbar tooltips ---- */
#define IDS_READY 2000
#define IDS_HELP_NEW_ARCHIVE 2001
#define IDS_HELP_NEW_ITEM 2002
#define IDS_HELP_NEW_GROUP 2003
#define IDS_HELP_OPEN 2004
#define IDS_HELP_MOVE_FILES 2005
#define IDS_HELP_COPY_FILES 2006
#define IDS_HELP_RENAME 2008
#define IDS_HELP_PROPERTIES 2009
#define IDS_HELP_RUN 2010
#define IDS_HELP_PRINT_LISTING 2011
#define IDS_HELP_SETUP_PRINTER 2012
#define IDS_HELP_ASSOCIATE 2013
#define IDS_HELP_MAKE_DIRECTORY 2014
#define IDS_HELP_CHANGE_DIRECTORY 2015
#define IDS_HELP_DELETE_DIRECTORY 2016
#define IDS_HELP_SELECT_FILES 2017
#define IDS_HELP_SELECT_ALL_FILES 2018
#define IDS_HELP_EXIT 2019
#define IDS_HELP_EXTRACT 2020
#define IDS_HELP_ADD 2021
#define IDS_HELP_MOVE 2022
#define IDS_HELP_DELETE 2023
#define IDS_HELP_FRESHEN 2024
#define IDS_HELP_UPDATE 2025
#define IDS_HELP_SELECT_ALL 2026
#define IDS_HELP_TEST 2027
#define IDS_HELP_JOIN_ARJ 2028
#define IDS_HELP_RENAME_IN_ARJ 2029
#define IDS_HELP_ARJ_SWITCHES 2030
#define IDS_HELP_ZIP_SWITCHES 2031
#define IDS_HELP_ZIP_OPTIONS 2032
#define IDS_HELP_COMMENT_TITLE 2033
#define IDS_HELP_COMMENT_FILES 2034
#define IDS_HELP_ZIP_TO_ZIP2 2035
#define IDS_HELP_ZIP_TO_ARJ 2036
#define IDS_HELP_ARJ_TO_ZIP 2037
#define IDS_HELP_ARC_TO_ZIP 2038
#define IDS_HELP_ARC_TO_ARJ 2039
#define IDS_HELP_LZH_TO_ARJ 2040
#define IDS_HELP_LZH_TO_ZIP 2041
#define IDS_HELP_ARJ_SELF_EXTRACTOR 2042
#define IDS_HELP_ZIP_SELF_EXTRACTOR 2043
#define IDS_HELP_REPAIR_ARJ 2044
#define IDS_HELP_REPAIR_ZIP 2045
#define IDS_HELP_SCAN_DRIVE 2046
#define IDS_HELP_SCAN_DIRECTORY 2047
#define IDS_HELP_SCAN_ARCHIVE 2048     /* also the tooltip of the toolbar's scan button (982) */
#define IDS_HELP_ARCHIVE_PROGRESS 2049
#define IDS_HELP_FILE_STATISTICS 2050
#define IDS_HELP_BY_FILE_TYPE 2055
#define IDS_HELP_MODE_EXPRESS 2056
#define IDS_HELP_MODE_MANAGER 2057
#define IDS_HELP_CONFIRMATION 2058
#define IDS_HELP_TAMRIK_DEFAULTS 2059
#define IDS_HELP_FONTS 2060
#define IDS_HELP_SETUP_APPLICATIONS 2061
#define IDS_HELP_SETUP_MACROS 2062
#define IDS_HELP_INSTALL_FM_EXT 2063
#define IDS_HELP_REMOVE_FM_EXT 2064
#define IDS_HELP_SHOW_TOOLBAR 2065
#define IDS_HELP_SHOW_DRIVE_BAR 2066
#define IDS_HELP_NEW_WINDOW 2067
#define IDS_HELP_CASCADE 2068
#define IDS_HELP_TILE_VERTICAL 2069
#define IDS_HELP_TILE_HORIZONTAL 2070
#define IDS_HELP_ARRANGE_ICONS 2071
#define IDS_HELP_REFRESH 2072
#define IDS_HELP_CLOSE_ALL 2073
#define IDS_HELP_CONTENTS 2074
#define IDS_HELP_SEARCH 2075
#define IDS_HELP_ON_HELP 2076
#define IDS_HELP_TECH_SUPPORT 2078
#define IDS_HELP_ABOUT 2079
#define IDS_HELP_CLEAR_ARCHIVE_WINDOW 2080
#define IDS_TIP_SEND_MAIL 2081
#define IDS_TIP_LONG_NAMES 2083
#define IDS_TIP_SHORT_NAMES 2084
#define IDS_TIP_PARENT_DIR 2085

/* ---- Strings 3000-3099: messages ---- */
#define IDS_NO_MEMORY 3000
#define IDS_WINDOW_LIMIT 3001          /* %d: 32 */
#define IDS_INVALID_ARCHIVE_NAME 3002
#define IDS_ALREADY_OPEN 3003
#define IDS_NEED_FILENAME 3004
#define IDS_NO_DISK_SPACE 3005
#define IDS_ARCHIVE_NOT_CREATED 3006   /* %s: the file that could not be opened or made */
#define IDS_ZIP_INVALID_NAMED 3007     /* %s: the archive */
#define IDS_ASK_DELETE_SUBDIR 3012
#define IDS_ONLY_ARJ_FILES 3013
#define IDS_NEED_ARCHIVE_SELECTION 3014
#define IDS_NEED_MENU_DESCRIPTION 3016
#define IDS_NEED_PROGRAM_NAME 3017
#define IDS_NEED_TARGET_DIR 3018
#define IDS_NEED_ARCHIVE_DIR 3019
#define IDS_NEED_WORK_DIR 3020
#define IDS_NEED_VIRUS_PROGRAM 3021
#define IDS_NEED_ARC_LZH_PROGRAM 3022  /* no text in the table: it loads as missing */
#define IDS_PROGRAM_EXTENSIONS 3023
#define IDS_COPY_ONTO_ITSELF 3025
#define IDS_DELETE_ALL_MEMBERS 3027
#define IDS_TEMP_FILE_NOT_CREATED 3028 /* %s: the listing file */
#define IDS_BAD_ARJ 3029
#define IDS_RUNNER_MISSING 3031        /* %s: the runner's path */
#define IDS_ZIP_DAMAGED 3035           /* %s: the archive */
#define IDS_NOT_EMPTY_DIRECTORY 3037
#define IDS_ASK_OPEN_EXISTING 3038
#define IDS_ZIP_INVALID 3039
#define IDS_COPY_IO_ERROR 3040
#define IDS_ONLY_ONE_FILE 3041
#define IDS_NO_ASSOCIATION 3042
#define IDS_PRINTER_ERROR 3043
#define IDS_NO_COMMENTS 3044
#define IDS_NO_SELECTION 3045
#define IDS_FILES_ONLY 3047
#define IDS_SHELL_OPEN 3048
#define IDS_DROP_NO_MEMORY 3050
#define IDS_DIR_TOTALS 3051            /* %ld bytes, %d files */
#define IDS_ARCHIVE_TOTALS 3052        /* %d files, %.1f percent */
#define IDS_NEED_ARCHIVE 3053
#define IDS_NEED_SELECTED_FILES 3054
#define IDS_NO_DRIVES_OR_DIRS 3055
#define IDS_NEED_LOADED_ARCHIVE 3056
#define IDS_CANT_LOAD_LIBRARY 3057     /* %s: the library's file name */
#define IDS_CANT_FIND_FUNCTION 3058    /* %s: the library's file name */
#define IDS_CANT_DELETE_DRIVE 3059
#define IDS_CANT_DELETE_PARENT 3060
#define IDS_ASK_DELETE_FILE 3061
#define IDS_ASK_DELETE_MEMBERS 3062
#define IDS_NO_STATUS_MEMORY 3063
#define IDS_NAME_TOO_LONG 3064
#define IDS_ARCHIVE_IN_ARCHIVE 3065
#define IDS_DIR_LINE_FORMAT 3066       /* the directory list's file line */
#define IDS_APPLICATIONS_FULL 3067     /* %d: 16 */
#define IDS_CANT_READ_COMMENT 3068
#define IDS_CANT_CREATE_DESTINATION 3069
#define IDS_CANT_RENAME_DRIVE 3070
#define IDS_ZIP_MULTI_VOLUME 3071
#define IDS_NO_DRIVE_LETTERS 3072
#define IDS_NO_PROGRAM_FILES 3074
#define IDS_CANT_RUN_FILE 3075
#define IDS_CANT_DELETE_DIRECTORY 3076
#define IDS_NO_ITEMS_TO_DELETE 3078
#define IDS_SELECT_AN_ITEM 3079

/* ---- Dialogs "AddItem" and "CreateGroup" (Program Manager items and groups) ---- */
#define IDC_ADDITEM_PROGRAM 359
#define IDC_ADDITEM_DESCRIPTION 360
#define IDC_GROUP_CAPTION 361
#define IDC_GROUP_FILE 362
#define IDC_DIALOG_HELP 374            /* the "&Help" button of the manager's dialogs */

/* ---- Strings 3900-3999: the refusals this build adds where a name or a hand-over cannot be kept ---- */
#define IDS_ARGUMENT_TOO_LONG 3900     /* %s: the refused name */
#define IDS_HANDOVER_FAILED 3901
#define IDS_PASSWORD_NOT_DOS 3902    /* a password a DOS line cannot carry whole */

/* ==== Frame commands: About, support, printing, mail, drive bar (ids 5000-5099 free for new ones) ==== */
#define IDS_CLOSE_WHILE_RUNNING 5090  /* a close while an operation waits for its program */
#define IDS_DROP_WHILE_RUNNING 5091   /* files dropped while an operation runs */
#define IDS_DROP_LIST_NOT_WRITTEN 5092  /* %s: the list of dropped files that could not be written */
/* ==== end of frame commands ==== */

/* ==== Archive windows and lists: popups, file panel, reports (ids 5200-5299 free for new ones) ==== */
/* COPY_FILES */
#define IDC_COPY_FROM 236
#define IDC_COPY_TO 238
#define IDC_COPY_BROWSE 239
/* Copying */
#define IDC_COPYING_SOURCE 364
#define IDC_COPYING_DEST 365
#define IDC_COPYING_CANCEL 404
#define IDC_COPYING_LABEL 5200         /* "Copying:" or "Moving:" */
/* RENAME and CREATEDIR */
#define IDC_RENAME_PATH 179            /* also CREATEDIR's current directory */
#define IDC_RENAME_FROM 234
#define IDC_RENAME_TO 235
#define IDC_MKDIR_NAME 177
/* Move_Files1 */
#define IDC_MOVE_CURRENT 295
#define IDC_MOVE_TO 294
#define IDC_MOVE_BROWSE 302
/* ChangeDir */
#define IDC_CHDIR_CURRENT 340
#define IDC_CHDIR_TO 348
#define IDC_CHDIR_BROWSE 349
/* RUN */
#define IDC_RUN_COMMAND 274
#define IDC_RUN_HISTORY 278
#define IDC_RUN_BROWSE 279
#define IDC_RUN_MINIMIZED 282
/* FileStats */
#define IDC_STATS_ARCHIVE 391
#define IDC_STATS_COUNT 392
#define IDC_STATS_ORIGINAL 393
#define IDC_STATS_COMPRESSED 394
#define IDC_STATS_PERCENT 395
#define IDC_STATS_FILE 396
#define IDC_STATS_FILE_ORIGINAL 397
#define IDC_STATS_FILE_COMPRESSED 399
#define IDC_STATS_FILE_PERCENT 400
/* The ZIP list reader's refusal */
#define IDS_ZIP64_ARCHIVE 5290         /* %s: the archive, whose directory is in ZIP64 records */
/* ==== end of archive windows ==== */

/* ==== Dialogs and settings (ids 5300-5399 free for new ones) ==== */
/* Confirmation dialogs (ConfirmOverwrite, ConfirmDelete, DeleteDir, ConfirmDrag, ConfirmTarget) */
#define IDC_CONFIRM_YES 380
#define IDC_CONFIRM_YES_ALL 381
#define IDC_CONFIRM_NO 382
#define IDC_OVERWRITE_EXISTING 331     /* "Overwrite File:" the file that is there */
#define IDC_OVERWRITE_SOURCE 332       /* "With File:" the file that is copied */
#define IDC_OVERWRITE_SOURCE_DATE 333
#define IDC_OVERWRITE_EXISTING_DATE 379
#define IDC_DELETE_QUESTION 366
#define IDC_DELETE_NAMES 367
#define IDC_DELDIR_QUESTION 377
#define IDC_DELDIR_NAME 346
#define IDC_DRAG_ITEMS 405
#define IDC_DRAG_TARGET 406
#define IDC_DRAG_LABEL 414             /* "Move To:" or "Copy To:" */
#define IDC_TARGET_DEFAULT 416
#define IDC_TARGET_CURRENT 417
#define IDC_TARGET_SELECT 418
#define IDC_TARGET_SHOWN 419
/* PASSWORD, GET_TARGET, PathStorage, ArchiveComment */
#define IDC_PASSWORD_EDIT 370
#define IDC_GETTARGET_CURRENT 236
#define IDC_GETTARGET_LIST 237
#define IDC_GETTARGET_NEW 238
#define IDC_PATH_FULL 409
#define IDC_PATH_RELATIVE 410
#define IDC_PATH_NONE 411
#define IDC_PATH_NOTE 100
#define IDC_SWITCH_PATHS 412           /* "Path Storage Switches..." */
#define IDC_COMMENT_TEXT 363
/* ZipSwitches, ArjSwitches, ZipOptions, DefaultZIP: one control per switch */
#define IDC_SW_PASSWORD 937
#define IDC_SW_MAXIMUM 938
#define IDC_SW_FASTER 939
#define IDC_SW_FASTEST 940
#define IDC_SW_STORE 941
#define IDC_SW_RECURSE 942
#define IDC_SW_KEEP_DATE 944
#define IDC_SW_MULTI_VOLUME 946
#define IDC_SW_OVERWRITE_ALL 947
#define IDC_SW_ONLY_NEWER 948
#define IDC_SW_NO_OVERWRITE 949
#define IDC_SW_RESTORE_DIRS 950
#define IDC_SW_NEWEST_DATE 1035
#define IDC_SW_VOLUME_LABEL 1036
#define IDC_OPT_COMPATIBILITY 1037
#define IDC_OPT_NO_DPMI 1038
#define IDC_SW_EXTRACT_PASSWORD 1039
#define IDC_SW_ORDER_NAME 1040
#define IDC_SW_ORDER_EXTENSION 1041
#define IDC_SW_ORDER_SIZE 1042
#define IDC_SW_ORDER_DATE 1043
#define IDC_SW_ORDER_REVERSE 1044
#define IDC_SW_EXTRACT_LABEL 1045
#define IDC_OPT_NO_NETWORK 1046
#define IDC_OPT_NO_32BIT 1047
#define IDC_OPT_NO_EMS 1048
#define IDC_OPT_NO_XMS 1049
#define IDC_OPT_SLOW_MEMCOPY 1050
#define IDC_DEFZIP_ENGINES 422
#define IDC_DEFZIP_PKZIP 423
/* WARNING and SETUPTK4 */
#define IDC_WARN_DELETE 309
#define IDC_WARN_MOVE 310
#define IDC_WARN_COPY 311
#define IDC_WARN_DEL_DIR 312
#define IDC_WARN_DRAG 313
#define IDC_WARN_TARGET 420
#define IDC_DEF_VIRUS 284
#define IDC_DEF_VIRUS_DOS 287
#define IDC_DEF_VIRUS_WINDOWS 288
#define IDC_DEF_TARGET 289
#define IDC_DEF_SOURCE 290
#define IDC_DEF_WORKING 291
#define IDC_DEF_ARC 292
#define IDC_DEF_LZH 293
#define IDC_DEF_SAVE_WINDOWS 424
/* NEW_ARCHIVE (Manager form) */
#define IDC_NEWARC_NAME 268
#define IDC_NEWARC_FOLDER 270
#define IDC_NEWARC_BROWSE 271
#define IDC_NEWARC_ZIP 272
#define IDC_NEWARC_ARJ 273
#define IDC_NEWARC_SWITCHES 401
/* DIR_MASK, SelByType, FileProps */
#define IDC_MASK_CURRENT 255
#define IDC_MASK_NEW 256
#define IDC_MASK_ALL 257
#define IDC_MASK_PROGRAMS 258
#define IDC_MASK_ARJ 259
#define IDC_MASK_ZIP 260
#define IDC_MASK_ARCHIVES 1051
#define IDC_SELTYPE_SELECT 327
#define IDC_SELTYPE_DESELECT 328
#define IDC_SELTYPE_TEXT 329
#define IDC_PROPS_NAME 351
#define IDC_PROPS_SIZE 352
#define IDC_PROPS_DATE 353
#define IDC_PROPS_PATH 354
#define IDC_PROPS_READ_ONLY 355
#define IDC_PROPS_HIDDEN 356
#define IDC_PROPS_ARCHIVE 357
#define IDC_PROPS_SYSTEM 358
/* APPLICATIONS, MACROS, Associate */
#define IDC_APP_LIST 261
#define IDC_APP_PROGRAM 262
#define IDC_APP_CAPTION 263
#define IDC_APP_PARAMETERS 264
#define IDC_APP_DELETE 265
#define IDC_APP_UPDATE 266
#define IDC_APP_MINIMIZED 267
#define IDC_MACRO_CAPTION 317
#define IDC_MACRO_PROGRAM 318
#define IDC_MACRO_COMMAND 320
#define IDC_MACRO_LIST 322
#define IDC_MACRO_ADD 323
#define IDC_MACRO_DONE 324
#define IDC_MACRO_DELETE 325
#define IDC_MACRO_UPDATE 326
#define IDC_ASSOC_LIST 305
#define IDC_ASSOC_PROGRAM 306
#define IDC_ASSOC_EXTENSION 307
#define IDC_ASSOC_BROWSE 308
/* Strings this build adds */
#define IDS_PATH_TOO_LONG 5300         /* %s: the refused path */
#define IDS_NEED_ARC_LZH_TEXT 5301     /* an empty ARC or LZH program field (3022 has no text) */
#define IDS_MACROS_FULL 5302           /* %d: 36 */
/* ==== end of dialogs and settings ==== */

/* ==== Operations: viewing and running members, freshen and update (ids 5400-5449 free for new ones) ==== */
#define IDS_STALE_MEMBER_IN_USE 5400  /* %s: the work file an older copy holds */
#define IDS_MEMBER_NOT_EXTRACTED 5401 /* %s: the member's file name */
/* ==== end of operations: view, freshen, update ==== */

/* ==== Operations: adding and moving by drag, extracting by drag, transfers (ids 5450-5499 free for new ones) ==== */
#define IDS_DRAG_INSERT_DISK 5450   /* %c: the floppy drive of a multi-volume ARJ archive */
#define IDS_DRAG_MOVE_KEPT 5451     /* %d: the sources a move kept */
/* Every operation that names members, and one operation at a time */
#define IDS_MEMBERS_TAKE_OTHERS 5460   /* %s the program, %s the other members its names take */
#define IDS_MEMBERS_NOT_NAMED 5461     /* %s the program, %s the members it cannot be given */
#define IDS_MEMBERS_UNREADABLE 5462    /* %s: the archive whose members could not be listed */
#define IDS_OPERATION_RUNNING 5463     /* a second operation while one runs */
#define IDS_MEMBERS_ABSENT 5464        /* %s the archive, %s the chosen members it does not hold */
/* ==== end of operations: drag and transfers ==== */

/* ==== Express add, move, extract and delete, and their dialogs (ids 5500-5599 free for new ones) ==== */
/* The two-list pickers SelFilesForArc, ExtractPart and DeleteFiles */
#define IDC_EXP_MATCHING 338           /* "Display Files &Matching:" */
#define IDC_EXP_PATH 339               /* "Current Path:" (read-only) */
#define IDC_EXP_AVAILABLE 340          /* what can be chosen */
#define IDC_EXP_SELECT 341             /* "&Select ->" */
#define IDC_EXP_REMOVE 342             /* "<- &Remove" */
#define IDC_EXP_SELECT_ALL 343         /* "Select &All" */
#define IDC_EXP_CHOSEN 344             /* what was chosen */
#define IDC_EXP_DIRECTORY 345          /* "Change &Directory..." / "Target &Directory" */
#define IDC_EXP_UPDATE 347             /* "&Update Listbox" */
#define IDC_EXP_SWITCHES 401           /* "S&witches..." */
/* ExtractOptions */
#define IDC_EXP_TARGET 334             /* the target combo box */
#define IDC_EXP_ENTIRE 335             /* "Extract &Entire Archive" */
#define IDC_EXP_SELECTED_ONLY 336      /* "Extract &Selected Files Only" */
#define IDC_EXP_BROWSE 337             /* "&Browse..." */
/* Strings this build adds */
#define IDS_EXPRESS_MOVE_KEPT 5500     /* %s: the first file the move kept */
/* ==== end of Express ==== */

/* ==== Operations: comments, repairs, joins, self-extractors, ARJ renames (ids 5600-5649 free for new ones) ==== */
#define IDC_JOIN_NEW_NAME 369          /* JOIN_ARJ_FILES: the archive that receives the others */
/* ==== end of operations: comments to renames ==== */

/* ==== Operations: conversions and virus scans (ids 5650-5699 free for new ones) ==== */
#define IDC_SCAN_DRIVE_LETTER 389      /* SCAN_DRV: the drive letter */
#define IDS_CONVERT_WRONG_KIND 5650    /* %s the kind the command reads, %s the file */
#define IDS_CONVERT_NOTHING_EXTRACTED 5651  /* %s: the source */
#define IDS_CONVERT_SOURCE_KEPT 5652   /* %s: the source, kept */
#define IDS_CONVERT_NOT_REPLACED 5653  /* %s: the source, kept; %s the proved copy */
#define IDS_SCAN_NO_SCANNER 5654
#define IDS_SCAN_SCANNER_MISSING 5655  /* %s: the scanner */
#define IDS_SCAN_NOT_STARTED 5656      /* %s: the scanner */
#define IDS_SCAN_NOT_EXTRACTED 5657    /* %s: the archive whose members did not all come out */
#define IDS_SCAN_FOLDER_BUSY 5658      /* %s: the scan folder that could not be emptied */
#define IDS_CONVERT_PROOF_LEFT 5659    /* %s: the proved copy an earlier conversion kept */
#define IDS_CONVERT_TARGET_EXISTS 5670 /* %s: the new archive's name, already taken */
#define IDS_CONVERT_TARGET_REFUSED 5671  /* %s: a name taken by what cannot be replaced */
#define IDS_CONVERT_STEP_FAILED 5672   /* %s the source, %s the step's program */
#define IDS_CONVERT_NOT_WRITTEN 5673   /* %s the new archive, %s the proved copy kept */
#define IDS_CONVERT_SOURCE_CHANGED 5674  /* %s the source, %s the proved copy kept */
#define IDS_CONVERT_NAMESAKES 5675     /* %s the source, %s its members of one name in different folders */
/* ==== end of operations: conversions and scans ==== */
