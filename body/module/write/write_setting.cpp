/*
 * Reads and writes the writing page's settings in the key-value store and lists the choices
 * offered for some of them. Three macros generate most getter and setter pairs; settings with a
 * rule of their own are written out by hand. Getters answer at once and supply the default when
 * the key is missing, while setters return the store's task. Some setters delete the key instead
 * of storing the default, so a missing key is a normal state. The value lists are built on first
 * use and then shared.
 */
#include "module/write/write_setting.h"

#include "module/account/master.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QDir>

#include <algorithm>

namespace K = WriteSettingKey;

namespace {

bool readBool(const QString &key, bool fallback)
{
    return kv().readBool(key, fallback);
}

qint64 readInt(const QString &key, qint64 fallback)
{
    return kv().readInt(key, fallback);
}

// A whole number stored under a number key reads as that number.
double readNumber(const QString &key, double fallback)
{
    // Asking for a whole number first lets a stored 2 read as 2.0. A stored 1.5 raises
    // ValueTypeError and is read below; a missing key gives no value here and also ends below,
    // where the fallback applies.
    try {
        if (const std::optional<qint64> whole = kv().getInt(key))
            return double(*whole);
    } catch (const ValueTypeError &) {
        // not a whole number: read as a number below
    }
    return kv().readDouble(key, fallback);
}

std::optional<QString> readText(const QString &key)
{
    // Keeps a missing key apart from a stored empty text, which readString alone would blur.
    // fontShadow() relies on the difference.
    if (!kv().containsKey(key))
        return std::nullopt;
    return kv().readString(key, QString());
}

QCoro::Task<bool> writeBool(const QString &key, bool value, bool fallback)
{
    // Only a departure from the default is stored. With the default true, setting true removes the
    // key and setting false writes it; changing a default in the code therefore also changes the
    // setting for everyone without a stored key.
    return value == fallback ? kv().remove(key) : kv().setBool(key, value);
}

// Both ends are included, and a start above the end gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values << i;
    return values;
}

} // namespace

// Defines the getter and the setter as overloads of one name. Both get the same fallback, which
// they must: the setter removes the key for that value and counts on the getter to return it.
#define WRITE_SETTING_BOOL(name, key, fallback)                                                              \
    bool WriteSetting::name()                                                                                \
    {                                                                                                        \
        return readBool(key, fallback);                                                                      \
    }                                                                                                        \
    QCoro::Task<bool> WriteSetting::name(bool value)                                                         \
    {                                                                                                        \
        return writeBool(key, value, fallback);                                                              \
    }

// Unlike the switches, a number equal to the default is stored too, so it survives a later change
// of that default. The value is stored as given, without a range check.
#define WRITE_SETTING_INT(name, key, fallback)                                                               \
    qint64 WriteSetting::name()                                                                              \
    {                                                                                                        \
        return readInt(key, fallback);                                                                       \
    }                                                                                                        \
    QCoro::Task<bool> WriteSetting::name(qint64 value)                                                       \
    {                                                                                                        \
        return kv().setInt(key, value);                                                                      \
    }

// Reads through readNumber, so a key that holds a whole number is accepted as well.
#define WRITE_SETTING_NUMBER(name, key, fallback)                                                            \
    double WriteSetting::name()                                                                              \
    {                                                                                                        \
        return readNumber(key, fallback);                                                                    \
    }                                                                                                        \
    QCoro::Task<bool> WriteSetting::name(double value)                                                       \
    {                                                                                                        \
        return kv().setDouble(key, value);                                                                   \
    }

// The third argument is the value of a setting that was never changed. Flipping it here also flips
// which of the two values the setter stores and which it deletes.
WRITE_SETTING_BOOL(warnContentTooMany, K::WarnContentTooMany, true)
WRITE_SETTING_BOOL(writeSpeedAnim, K::WriteSpeedAnim, true)
WRITE_SETTING_BOOL(isDisplayWriteWords, K::DisplayWriteWords, true)
WRITE_SETTING_BOOL(isDisplayWriteStat, K::DisplayWriteStat, true)
WRITE_SETTING_BOOL(isDisplayTopBar, K::DisplayTopBar, true)
WRITE_SETTING_BOOL(isPunctuationCompletion, K::PunctuationCompletion, true)
WRITE_SETTING_BOOL(isNightBackground, K::EditorNightBackground, true)
WRITE_SETTING_BOOL(isIndent, K::ComposingIndent, true)
WRITE_SETTING_BOOL(writeLazyWarn, K::WriteLazyWarn, false)
WRITE_SETTING_BOOL(isJustify, K::EditorJustify, false)
WRITE_SETTING_BOOL(writeSpeedHour, K::WriteSpeedHour, false)
WRITE_SETTING_BOOL(isSmartInput, K::SmartInput, false)
WRITE_SETTING_BOOL(isFontBold, K::EditorFontBold, false)
WRITE_SETTING_BOOL(isSingleSpace, K::ComposingSingleSpace, false)
WRITE_SETTING_BOOL(autoDetectSensitive, K::AutoDetectSensitive, false)

bool WriteSetting::keepLight()
{
    return readBool(K::KeepLighting, false);
}

// The same fallback rule as above, but the setters always write: setting gridLine to 0 stores a 0
// and leaves the key in place.
WRITE_SETTING_INT(firstOperate, K::FirstOperate, 0)
WRITE_SETTING_INT(gridLine, K::EditorGridLine, 0)
WRITE_SETTING_INT(letterSpace, K::EditorLetterSpace, 0)
WRITE_SETTING_INT(editFontSize, K::EditorEditFontSize, 7)
WRITE_SETTING_INT(quickInputFontSize, K::QuickInputFontSize, 11)
WRITE_SETTING_INT(keepLine, K::ComposingKeepLine, -1)

qint64 WriteSetting::writeFocusing()
{
    return readInt(K::WriteFocusing, 0);
}

QCoro::Task<bool> WriteSetting::writeFocusing(qint64 value)
{
    // Everything below 1 counts as off and is stored as no key, so a written -5 reads back as 0.
    return value < 1 ? kv().remove(K::WriteFocusing) : kv().setInt(K::WriteFocusing, value);
}

qint64 WriteSetting::editingSpeak()
{
    // Without voice reading the answer is 0 whatever is stored. The stored value is left alone and
    // applies again once the check passes.
    if (!Master::hasVoiceReading())
        return 0;
    return readInt(K::EditingSpeak, 0);
}

QCoro::Task<bool> WriteSetting::editingSpeak(qint64 value)
{
    // Only 0 removes the key; a negative value is stored and read back as it is. The setter does
    // not ask for voice reading, so a value can be stored while the getter still answers 0.
    return value == 0 ? kv().remove(K::EditingSpeak) : kv().setInt(K::EditingSpeak, value);
}

WRITE_SETTING_NUMBER(lineSpace, K::EditorLineSpace, 1.5)
WRITE_SETTING_NUMBER(bottomSpace, K::EditorBottomSpace, 5)
WRITE_SETTING_NUMBER(horizontalSpace, K::EditorHorizontalSpace, 12)

QString WriteSetting::fontColor()
{
    // A missing key and a stored empty text look the same to the caller.
    return readText(K::EditorFontColor).value_or(QString());
}

QCoro::Task<bool> WriteSetting::fontColor(const QString &value)
{
    return kv().setString(K::EditorFontColor, value);
}

QStringList WriteSetting::fontColorCustom()
{
    const QString text = readText(K::EditorFontColorCustom).value_or(QString());
    // Splitting an empty text would give a list with one empty entry, hence the check.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

QCoro::Task<bool> WriteSetting::fontColorCustom(const QStringList &value)
{
    // The entries must not contain a semicolon, as it separates them: "a" and "b" are stored as
    // "a;b". An empty list becomes an empty text, which the getter turns back into an empty list.
    return kv().setString(K::EditorFontColorCustom, value.join(QLatin1Char(';')));
}

std::optional<FontShadow> WriteSetting::fontShadow()
{
    const std::optional<QString> text = readText(K::EditorFontShadow);
    // No key means no shadow; only a text that is present goes to the parser.
    if (!text)
        return std::nullopt;
    return FontShadow::fromString(*text);
}

QCoro::Task<bool> WriteSetting::fontShadow(const std::optional<FontShadow> &value)
{
    // No value deletes the key, which is how the getter recognises that there is no shadow.
    return value ? kv().setString(K::EditorFontShadow, value->toString()) : kv().remove(K::EditorFontShadow);
}

QString WriteSetting::background()
{
    return readText(K::EditorBackground).value_or(QString());
}

QCoro::Task<bool> WriteSetting::background(const QString &value)
{
    return kv().setString(K::EditorBackground, value);
}

QCoro::Task<QStringList> WriteSetting::getCustomBackgrounds()
{
    const QString folder = co_await storage().getFeatureDirectory(Feature::writeBackground);
    // Only visible picture files: folders, hidden or stray files would be blank tiles among the 8.
    const QStringList pictures {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")};
    // QDir matches name filters without regard to case unless told otherwise, so "A.JPG" is found
    // too. Hidden files stay out because the filter does not ask for them.
    const QStringList names
        = QDir(folder).entryList(pictures, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    QStringList paths;
    // Fewer than 8 names are all taken. The cut comes before the sort, which orders just the
    // picked paths.
    for (const QString &name : names.mid(0, 8))
        paths << QDir(folder).filePath(name);
    std::sort(paths.begin(), paths.end());
    co_return paths;
}

const QList<int> &WriteSettingResource::letterSpace()
{
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference.
    static const QList<int> values = range(0, 50);
    return values;
}

const QList<int> &WriteSettingResource::fontSize()
{
    static const QList<int> values = range(1, 100);
    return values;
}

const QList<double> &WriteSettingResource::lineSpace()
{
    static const QList<double> values = [] {
        QList<double> list;
        // Thirteen values from 1.0 to 4.0; step 2 gives 1.5, the default of lineSpace. Quarters
        // are exact in binary, so a stored value can be found in the list by plain comparison.
        for (int step = 0; step <= 12; ++step)
            list << 1.0 + step * 0.25;
        return list;
    }();
    return values;
}

const QList<int> &WriteSettingResource::quickInputSize()
{
    // The default size 11 is part of this range; keep it so when changing the ends.
    static const QList<int> values = range(10, 20);
    return values;
}

const QList<int> &WriteSettingResource::horizontalSpace()
{
    static const QList<int> values = range(0, 80);
    return values;
}

const QList<int> &WriteSettingResource::bottomSpace()
{
    // One list serves both spaces, so a change to the horizontal range changes the bottom one too.
    // Its 0 to 80 covers both defaults, 12 and 5.
    return horizontalSpace();
}

#undef WRITE_SETTING_BOOL
#undef WRITE_SETTING_INT
#undef WRITE_SETTING_NUMBER
