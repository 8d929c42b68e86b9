#pragma once

#include "module/write/font_shadow.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stored keys of the editor's and the writing page's settings, with their types and defaults.
// Static reads and writes over the settings store; no state and no change notices (the setting
// dialogs write and then ask the writing page to read again). A boolean written with its default
// removes the key. A value stored with another type (edited by hand, left by another version) reads
// as the default with a log line and stays in the store.
class WriteSetting
{
public:
    static bool warnContentTooMany();
    static QCoro::Task<bool> warnContentTooMany(bool value);
    static bool writeSpeedAnim();
    static QCoro::Task<bool> writeSpeedAnim(bool value);
    static bool isDisplayWriteWords();
    static QCoro::Task<bool> isDisplayWriteWords(bool value);
    static bool isDisplayWriteStat();
    static QCoro::Task<bool> isDisplayWriteStat(bool value);
    static bool isDisplayTopBar();
    static QCoro::Task<bool> isDisplayTopBar(bool value);
    static bool isPunctuationCompletion();
    static QCoro::Task<bool> isPunctuationCompletion(bool value);
    // While the night theme is active the page shows only the theme's own background.
    static bool isNightBackground();
    static QCoro::Task<bool> isNightBackground(bool value);
    // One-key layout indents paragraphs.
    static bool isIndent();
    static QCoro::Task<bool> isIndent(bool value);
    static bool writeLazyWarn();
    static QCoro::Task<bool> writeLazyWarn(bool value);
    static bool isJustify();
    static QCoro::Task<bool> isJustify(bool value);
    // The typing speed per hour instead of per minute.
    static bool writeSpeedHour();
    static QCoro::Task<bool> writeSpeedHour(bool value);
    static bool isSmartInput();
    static QCoro::Task<bool> isSmartInput(bool value);
    static bool isFontBold();
    static QCoro::Task<bool> isFontBold(bool value);
    // One-key layout removes extra spaces.
    static bool isSingleSpace();
    static QCoro::Task<bool> isSingleSpace(bool value);
    static bool autoDetectSensitive();
    static QCoro::Task<bool> autoDetectSensitive(bool value);
    static bool keepLight();

    // Where the caret goes when a chapter opens: 0 top, 1 bottom, 2 start, 3 end, 4 last position.
    static qint64 firstOperate();
    static QCoro::Task<bool> firstOperate(qint64 value);
    // 0 off, 1 paragraph, 2 single line; a value below 1 removes the key.
    static qint64 writeFocusing();
    static QCoro::Task<bool> writeFocusing(qint64 value);
    // 0 none, 1 solid dark, 2 solid light, 3 dashed dark, 4 dashed light.
    static qint64 gridLine();
    static QCoro::Task<bool> gridLine(qint64 value);
    static qint64 letterSpace();
    static QCoro::Task<bool> letterSpace(qint64 value);
    // Content font size = 9 + value, title font size = 17 + value (logical pixels).
    static qint64 editFontSize();
    static QCoro::Task<bool> editFontSize(qint64 value);
    static qint64 contentFontSize() { return contentFontSizeOf(editFontSize()); }
    // The size the text is drawn in for a stored value: what the choosers show.
    static qint64 contentFontSizeOf(qint64 stored) { return 9 + stored; }
    static qint64 titleFontSize() { return 17 + editFontSize(); }
    static qint64 quickInputFontSize();
    static QCoro::Task<bool> quickInputFontSize(qint64 value);
    // Blank lines one-key layout keeps between paragraphs: -1 any, 0 to 3.
    static qint64 keepLine();
    static QCoro::Task<bool> keepLine(qint64 value);
    // 0 off, 1 word by word, else sentence by sentence; 0 without the voice-reading right.
    static qint64 editingSpeak();
    // Stores the mode; 0 removes the key.
    static QCoro::Task<bool> editingSpeak(qint64 value);

    static double lineSpace();
    static QCoro::Task<bool> lineSpace(double value);
    static double bottomSpace();
    static QCoro::Task<bool> bottomSpace(double value);
    static double horizontalSpace();
    static QCoro::Task<bool> horizontalSpace(double value);

    // A colour text; empty for the default text colour.
    static QString fontColor();
    static QCoro::Task<bool> fontColor(const QString &value);
    // The user's own colours (stored joined with ";").
    static QStringList fontColorCustom();
    static QCoro::Task<bool> fontColorCustom(const QStringList &value);
    // None: no shadow (writing none removes the key).
    static std::optional<FontShadow> fontShadow();
    static QCoro::Task<bool> fontShadow(const std::optional<FontShadow> &value);
    // Empty: none; "#…": a colour; "write_…": a built-in picture; else the path of a picture.
    static QString background();
    static QCoro::Task<bool> background(const QString &value);

    // The custom background pictures: the first 8 entries of write/background in the data folder
    // (made when missing), sorted by path.
    static QCoro::Task<QStringList> getCustomBackgrounds();
};

// The choices the setting dialogs offer.
class WriteSettingResource
{
public:
    static const QList<int> &letterSpace(); // 0 to 50
    static const QList<int> &fontSize(); // 1 to 100
    static const QList<double> &lineSpace(); // 1.0 to 4.0 in steps of 0.25
    static const QList<int> &quickInputSize(); // 10 to 20
    static const QList<int> &horizontalSpace(); // 0 to 80
    static const QList<int> &bottomSpace(); // 0 to 80
};

// Every key of the writing page in one place; the keys of the first group belong to WriteSetting,
// the others to the page, panels and tools that use them.
namespace WriteSettingKey {
inline const QString WarnContentTooMany = QStringLiteral("WarnContentTooMany");
inline const QString WriteSpeedAnim = QStringLiteral("WriteSpeedAnim");
inline const QString DisplayWriteWords = QStringLiteral("DisplayWriteWords");
inline const QString DisplayWriteStat = QStringLiteral("DisplayWriteStat");
inline const QString DisplayTopBar = QStringLiteral("DisplayTopBar");
inline const QString PunctuationCompletion = QStringLiteral("PunctuationCompletion");
inline const QString EditorNightBackground = QStringLiteral("EditorNightBackground");
inline const QString ComposingIndent = QStringLiteral("ComposingIndent");
inline const QString WriteLazyWarn = QStringLiteral("WriteLazyWarn");
inline const QString EditorJustify = QStringLiteral("EditorJustify");
inline const QString WriteSpeedHour = QStringLiteral("WriteSpeedHour");
inline const QString SmartInput = QStringLiteral("SmartInput");
inline const QString EditorFontBold = QStringLiteral("EditorFontBold");
inline const QString ComposingSingleSpace = QStringLiteral("ComposingSingleSpace");
inline const QString AutoDetectSensitive = QStringLiteral("AutoDetectSensitive");
inline const QString KeepLighting = QStringLiteral("KeepLighting");
inline const QString FirstOperate = QStringLiteral("FirstOperate");
inline const QString WriteFocusing = QStringLiteral("WriteFocusing");
inline const QString EditorGridLine = QStringLiteral("EditorGridLine");
inline const QString EditorLetterSpace = QStringLiteral("EditorLetterSpace");
inline const QString EditorEditFontSize = QStringLiteral("EditorEditFontSize");
inline const QString QuickInputFontSize = QStringLiteral("QuickInputFontSize");
inline const QString ComposingKeepLine = QStringLiteral("ComposingKeepLine");
inline const QString EditingSpeak = QStringLiteral("EditingSpeak");
inline const QString EditorLineSpace = QStringLiteral("EditorLineSpace");
inline const QString EditorBottomSpace = QStringLiteral("EditorBottomSpace");
inline const QString EditorHorizontalSpace = QStringLiteral("EditorHorizontalSpace");
inline const QString EditorFontColor = QStringLiteral("EditorFontColor");
inline const QString EditorFontColorCustom = QStringLiteral("EditorFontColorCustom");
inline const QString EditorFontShadow = QStringLiteral("EditorFontShadow");
inline const QString EditorBackground = QStringLiteral("EditorBackground");

inline const QString EditorShowContents = QStringLiteral("EditorShowContents");
inline const QString EditorShowPlugin = QStringLiteral("EditorShowPlugin");
inline const QString EditorSplitContents = QStringLiteral("EditorSplitContents");
inline const QString EditorSplitPlugin = QStringLiteral("EditorSplitPlugin");
inline const QString EditorAdjustPlugin = QStringLiteral("EditorAdjustPlugin");
inline const QString ShowSpellingPanel = QStringLiteral("ShowSpellingPanel");
inline const QString ContentsShowWords = QStringLiteral("ContentsShowWords");
inline const QString ChapterConflictShowDiff = QStringLiteral("ChapterConflictShowDiff");
inline const QString OutlineHomeSort = QStringLiteral("OutlineHomeSort");
inline const QString detectSystemType = QStringLiteral("detectSystemType");
inline const QString detectCustomType = QStringLiteral("detectCustomType");
inline const QString detectCloudType = QStringLiteral("detectCloudType");
inline const QString StoreLocation = QStringLiteral("StoreLocation");
inline const QString ShortcutHeader = QStringLiteral("ShortcutHeader");
inline const QString ShortcutFooter = QStringLiteral("ShortcutFooter");
} // namespace WriteSettingKey
