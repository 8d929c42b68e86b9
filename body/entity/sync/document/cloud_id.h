#pragma once

#include <QString>

// Cloud ids: 32 characters drawn uniformly from a 64-character alphabet.
class CloudId
{
public:
    static constexpr int length = 32;
    static QString alphabet();
    static QString generate();
};
