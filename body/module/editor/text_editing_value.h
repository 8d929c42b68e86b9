#pragma once

#include <QString>

#include <algorithm>

// A selection in UTF-16 offsets of the stored text; base is where it began, extent where it ends.
struct TextSelection
{
    int base = -1;
    int extent = -1;
    bool upstream = false;

    static TextSelection collapsed(int offset, bool upstream = false) { return {offset, offset, upstream}; }
    static TextSelection invalid() { return {}; }

    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }
    bool isValid() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    bool operator==(const TextSelection &) const = default;
};

struct TextRange
{
    int start = -1;
    int end = -1;

    static TextRange empty() { return {}; }
    bool isValid() const { return start >= 0 && end >= 0; }
    bool isCollapsed() const { return start == end; }
    bool isNormalized() const { return start <= end; }
    int length() const { return end - start; }
    bool operator==(const TextRange &) const = default;
};

// One state of an editable field: its text, its selection and the range an input method composes.
struct TextEditingValue
{
    QString text;
    TextSelection selection;
    TextRange composing;

    TextEditingValue() = default;
    TextEditingValue(QString t, TextSelection s = {}, TextRange c = {})
        : text(std::move(t))
        , selection(s)
        , composing(c)
    { }

    bool hasComposing() const { return composing.isValid() && !composing.isCollapsed(); }
    TextEditingValue withSelection(TextSelection s) const { return {text, s, composing}; }
    bool operator==(const TextEditingValue &) const = default;
};
