/*
 * Turns stored values into what the editor uses: flags, numbers, colours and grid line styles. The
 * named settings go through the four typed readers, which ask the store only while it is open and
 * otherwise give back the caller's default. Nothing is cached here, so a changed setting shows at
 * the next call.
 */
#include "editor_settings.h"

#include "tool/storage/local_value_storage.h"
#include "tool/theme/themes.h"

namespace EditorSettings {

bool optBool(const QString &key, bool defaultValue)
{
    return kv().isOpen() ? kv().optBool(key, defaultValue) : defaultValue;
}

qint64 optInt(const QString &key, qint64 defaultValue)
{
    return kv().isOpen() ? kv().optInt(key, defaultValue) : defaultValue;
}

double optDouble(const QString &key, double defaultValue)
{
    return kv().isOpen() ? kv().optDouble(key, defaultValue) : defaultValue;
}

QString optString(const QString &key, const QString &defaultValue)
{
    return kv().isOpen() ? kv().optString(key, defaultValue) : defaultValue;
}

QColor fontColor()
{
    const QString hex = optString(QStringLiteral("EditorFontColor"), QString());
    if (hex.isEmpty())
        return themes::colorText();
    bool ok = false;
    const QString digits = hex.startsWith(QLatin1Char('#')) ? hex.mid(1) : hex;
    quint32 argb = digits.toUInt(&ok, 16);
    if (!ok)
        return themes::colorText();
    // Up to six digits carry no alpha, so the colour is made opaque: "#FF0000" becomes 0xFFFF0000.
    // With eight digits the first two are the alpha.
    if (digits.size() <= 6)
        argb |= 0xFF000000u;
    return QColor::fromRgba(argb);
}

std::optional<GridLine> gridLine()
{
    switch (optInt(QStringLiteral("EditorGridLine"), 0)) {
    case 1:
    case 2:
        return GridLine::solid;
    case 3:
    case 4:
        return GridLine::dash;
    default:
        return std::nullopt;
    }
}

QColor gridLineColor()
{
    const qint64 v = optInt(QStringLiteral("EditorGridLine"), 0);
    // Odd settings (1 solid, 3 dashed) give the opaque colour, even ones (2, 4) the same colour at
    // alpha 0x30.
    return (v % 2 != 0) ? QColor::fromRgba(0xFF242A39) : QColor::fromRgba(0x30242A39);
}

bool textJustify()
{
    return optBool(QStringLiteral("EditorJustify"), false);
}

qreal letterSpace()
{
    return qreal(optInt(QStringLiteral("EditorLetterSpace"), 0));
}

int editFontSize()
{
    // The store holds a step above 9: the default 7 gives 16.
    return 9 + int(optInt(QStringLiteral("EditorEditFontSize"), 7));
}

bool isIndent()
{
    return optBool(QStringLiteral("ComposingIndent"), true);
}

int getKeepLine()
{
    return int(optInt(QStringLiteral("ComposingKeepLine"), -1));
}

bool isSingleSpace()
{
    return optBool(QStringLiteral("ComposingSingleSpace"), false);
}

} // namespace EditorSettings
