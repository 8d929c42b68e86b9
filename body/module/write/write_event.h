#pragma once

#include <QtGlobal>

// The units of a typing-record file; the value is written as the unit's event byte.
enum class WriteEvent : quint8 {
    input = 0,
    enter = 1,
    leave = 2,
    pause = 3,
    resume = 4,
    lazy = 5,
};
