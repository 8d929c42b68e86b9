/*
 * Renders a dialling-code entry as text; a two-character name gets 24 spaces.
 */
#include "tool/country/country_vo.h"

QString CountryVo::toString() const
{
    const qsizetype missing = name.size() < 10 ? 10 - name.size() : 0;
    return name + QString(missing * 3, QLatin1Char(' ')) + QLatin1Char('+') + QString::number(code);
}
