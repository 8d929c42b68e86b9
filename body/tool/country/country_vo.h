#pragma once

#include <QString>

// A country or region of the dialling-code list.
class CountryVo
{
public:
    QString name;
    int code = -1;
    int position = 0;

    // The name, three spaces for every character by which it is shorter than 10, "+" and the code.
    QString toString() const;

    friend bool operator==(const CountryVo &, const CountryVo &) = default;
};
