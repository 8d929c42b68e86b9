#pragma once

#include <QString>

// The toolbar icon of a feature's glyph: one symbol per glyph (every feature has its own, the
// full-screen switch two).
class FeatureIcon
{
public:
    static QString text(uint glyph);
};
