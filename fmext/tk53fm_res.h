// tk53fm_res.h -- the extension's menu commands and dialog fields.
#pragma once
#define IDM_FM_ESTIMATE 15
#define IDM_FM_ABOUT 20
#define IDM_FM_RUN 25
#define IDM_FM_RUN_MINIMIZED 30
#define IDC_EST_COUNT 201
#define IDC_EST_SIZE 202
#define IDC_EST_ARCHIVE 203
