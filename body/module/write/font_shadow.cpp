/*
 * Converts the shadow between its stored text and the values to draw. Reading is all or nothing,
 * and finite numbers are written in the shortest form that reads back to the same double.
 */
#include "module/write/font_shadow.h"

#include "tool/theme/themes.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A number the way the stored form has always written it: the shortest form, with ".0" on whole
// numbers.
QString numberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 6 becomes "6.0"; 0.3 and 1e+20 stay, and so do "inf" and "nan", which both contain an "n".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

FontShadow FontShadow::fromString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 5)
        return {};
    bool ok = true;
    FontShadow shadow;
    shadow.mode = parts[0].trimmed().toInt(&ok);
    double *numbers[] = {&shadow.opacity, &shadow.blur, &shadow.dx, &shadow.dy};
    // Stops at the first bad part, so a later good one can't set ok again; parts after the fifth
    // are ignored.
    for (int i = 0; i < 4 && ok; ++i) {
        *numbers[i] = parts[i + 1].trimmed().toDouble(&ok);
        ok = ok && std::isfinite(*numbers[i]);
    }
    return ok ? shadow : FontShadow {};
}

QString FontShadow::toString() const
{
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(QString::number(mode), numberText(opacity), numberText(blur), numberText(dx), numberText(dy));
}

FontShadow::Shadow FontShadow::getShadow(const QColor &contentColor) const
{
    QColor color;
    switch (mode) {
    case 1:
        color = contentColor;
        break;
    case 2:
        color = themes::colorPrimary();
        break;
    case 3:
        color = Qt::black;
        break;
    default:
        color = Qt::white;
        break;
    }
    // Replaces the colour's own alpha; an opacity of 1.5 counts as 1.
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return {color, blur, QPointF(dx, dy)};
}
