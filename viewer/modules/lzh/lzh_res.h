// lzh_res.h -- PMLZH32's resource ids beyond the shared ones: "MakeSFXDialog".
#pragma once

#include "viewer/modules/common/module_res.h"

#define IDC_SFX_TEXT 122
#define IDC_SFX_FOLDER 113
#define IDC_SFX_BROWSE 124
