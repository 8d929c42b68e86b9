#pragma once

#include "widget/route/page_table.h"

// The pages of the root navigator that exist in this build.
PageTable desktopPages();
