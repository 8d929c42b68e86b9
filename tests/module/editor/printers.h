/*
 * Gives GoogleTest readable failure text for strings and editor values. The overload for a whole
 * editing value is built from the other three, so a change to one of those also shows there.
 */
#pragma once

#include "module/editor/text_editing_value.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const TextSelection &s, std::ostream *os)
{
    *os << "[" << s.base << ", " << s.extent << "]";
}

inline void PrintTo(const TextRange &r, std::ostream *os)
{
    *os << "(" << r.start << ", " << r.end << ")";
}

inline void PrintTo(const TextEditingValue &v, std::ostream *os)
{
    PrintTo(v.text, os);
    *os << " sel ";
    PrintTo(v.selection, os);
    *os << " comp ";
    PrintTo(v.composing, os);
}
