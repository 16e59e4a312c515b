// tar_res.h -- PMTAR32's resource ids beyond the shared ones: the "Unzippin" progress dialog.
#pragma once

#include "viewer/modules/common/module_res.h"

#define IDC_UNTAR_FILE 109
#define IDC_UNTAR_BAR 221
#define IDC_UNTAR_PERCENT 222
#define IDC_UNTAR_TITLE 223
