// gzip_res.h -- PMGZ32's resource ids: the string table (gzip_constants.h) and the "Extracting" dialog.
#pragma once

#include "viewer/modules/common/module_res.h"

#define IDC_GUNZIP_TEXT 101
