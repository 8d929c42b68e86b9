#pragma once

#include "tool/time/app_clock.h"

// The time source of the editor: the program's clock; tests give their own.
using EditorClock = AppClock;
