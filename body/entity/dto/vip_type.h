#pragma once

#include <QtGlobal>

// The membership levels, compared by number.
enum class VipType { free = 1, advance = 2, profession = 3 };

// 3 profession, 2 advance, any other value free.
inline VipType vipTypeOf(qint64 code)
{
    switch (code) {
    case 3:
        return VipType::profession;
    case 2:
        return VipType::advance;
    default:
        return VipType::free;
    }
}
