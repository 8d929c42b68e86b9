#pragma once

#include <QString>

#include <optional>

// The filter of room numbers and unlock codes: the text in upper case when it holds only digits and
// the letters A to Z without O, else nothing (the field keeps its old text).
class UpperTextInputFormatter
{
public:
    static std::optional<QString> format(const QString &text);
};
