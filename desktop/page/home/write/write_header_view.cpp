#include "desktop/page/home/write/write_header_view.h"

#include "desktop/page/home/write/write_select_box.h"
#include "module/write/write_setting.h"
#include "tool/resource/font_info.h"
#include "tool/tasks/detach_logged.h"

#include <QHBoxLayout>
#include <QLocale>

namespace {

// The stored value as it is, in its shortest exact form (1.0625, not 1.063).
QString lineSpaceText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A font-size option as the size the text is drawn in.
QString sizeText(const QVariant &option)
{
    return QString::number(WriteSetting::contentFontSizeOf(option.toLongLong()));
}

// The position of a stored whole number among the options; -1 (nothing marked) when it is none of
// them, however far outside it lies.
int positionOf(const QList<int> &options, qint64 value)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i) == value)
            return i;
    }
    return -1;
}

// The fonts to choose from, the write font's marked (else the first).
QCoro::Task<WriteSelectBox::Items> readFontItems()
{
    AppFontManager fonts;
    auto reading = fonts.getFonts();
    const QList<FontInfo> listed = co_await std::move(reading);
    const QString family = fonts.getWriteFont().family;
    WriteSelectBox::Items items;
    for (const FontInfo &font : listed) {
        if (items.current < 0 && font.family == family)
            items.current = int(items.options.size());
        items.options.append(font.toJson());
    }
    if (items.current < 0 && !items.options.isEmpty())
        items.current = 0;
    co_return items;
}

QString fontName(const QVariant &option)
{
    const std::optional<FontInfo> font = FontInfo::fromJson(option.toString());
    return font ? font->name : QString();
}

} // namespace

WriteHeaderView::WriteHeaderView(bool hasBackground, std::function<void()> onSettingChanged, QWidget *parent)
    : QWidget(parent)
    , _row(new QHBoxLayout(this))
    , _onSettingChanged(std::move(onSettingChanged))
{
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(8);
    build(hasBackground);
}

QString WriteHeaderView::choosersFrom(bool hasBackground)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(WriteSetting::isDisplayTopBar())
        .arg(hasBackground)
        .arg(AppFontManager().getWriteFont().toJson())
        .arg(WriteSetting::editFontSize())
        .arg(WriteSetting::letterSpace())
        .arg(WriteSetting::lineSpace());
}

bool WriteHeaderView::refresh(bool hasBackground)
{
    if (choosersFrom(hasBackground) == _builtFrom)
        return false;
    clear();
    build(hasBackground);
    return true;
}

void WriteHeaderView::clear()
{
    // An old chooser may be the sender of the choice that asked for the refresh: it goes later, and
    // out of the row at once so that only the new ones are found in it.
    while (QLayoutItem *item = _row->takeAt(0)) {
        if (QWidget *chooser = item->widget()) {
            chooser->hide();
            chooser->setParent(nullptr);
            chooser->deleteLater();
        }
        delete item;
    }
    _hasChoosers = false;
}

void WriteHeaderView::build(bool hasBackground)
{
    _builtFrom = choosersFrom(hasBackground);
    _hasChoosers = WriteSetting::isDisplayTopBar();
    setVisible(_hasChoosers);
    if (!_hasChoosers)
        return;
    const bool bordered = !hasBackground;
    auto changed = [this, hasBackground](QCoro::Task<bool> storing) {
        detachLogged(std::move(storing), QStringLiteral("WriteHeaderView.store"));
        stored(hasBackground);
    };

    auto *font = new WriteSelectBox(
        bordered, 92, WriteSelectBox::LaterLoader([] { return readFontItems(); }),
        [this, hasBackground](const QVariant &option) {
            const std::optional<FontInfo> chosen = FontInfo::fromJson(option.toString());
            if (!chosen)
                return _fontManager.getWriteFont().name;
            if (_fontManager.isWriteFontFollowAppFont()) {
                // The editor follows the application font: the whole program takes it (the themes
                // are rebuilt, and the page with them).
                _fontManager.useAppFont(*chosen);
                _builtFrom = choosersFrom(hasBackground);
            } else {
                detachLogged(storeWriteFont(QPointer<WriteHeaderView>(this), *chosen, hasBackground),
                    QStringLiteral("WriteHeaderView.storeWriteFont"));
            }
            return chosen->name;
        },
        _fontManager.getWriteFont().name, fontName, this);
    font->setObjectName(QStringLiteral("WriteFont"));

    auto *fontSize = new WriteSelectBox(
        bordered, 64,
        [] {
            WriteSelectBox::Items items;
            for (int size : WriteSettingResource::fontSize())
                items.options.append(size);
            items.current = positionOf(WriteSettingResource::fontSize(), WriteSetting::editFontSize());
            return items;
        },
        [changed](const QVariant &option) {
            changed(WriteSetting::editFontSize(option.toInt()));
            return sizeText(option);
        },
        QString::number(WriteSetting::contentFontSize()),
        [](const QVariant &option) { return sizeText(option); }, this);
    fontSize->setObjectName(QStringLiteral("WriteFontSize"));

    auto *letterSpace = new WriteSelectBox(
        bordered, 88,
        [] {
            WriteSelectBox::Items items;
            for (int space : WriteSettingResource::letterSpace())
                items.options.append(space);
            items.current = positionOf(WriteSettingResource::letterSpace(), WriteSetting::letterSpace());
            return items;
        },
        [changed](const QVariant &option) {
            changed(WriteSetting::letterSpace(option.toInt()));
            return QStringLiteral("字距：") + option.toString();
        },
        QStringLiteral("字距：") + QString::number(WriteSetting::letterSpace()), {}, this);
    letterSpace->setObjectName(QStringLiteral("WriteLetterSpace"));

    auto *lineSpace = new WriteSelectBox(
        bordered, 105,
        [] {
            WriteSelectBox::Items items;
            const double current = WriteSetting::lineSpace();
            for (double space : WriteSettingResource::lineSpace()) {
                if (qFuzzyCompare(space, current))
                    items.current = int(items.options.size());
                items.options.append(space);
            }
            return items;
        },
        [changed](const QVariant &option) {
            changed(WriteSetting::lineSpace(option.toDouble()));
            return lineSpaceText(option.toDouble()) + QStringLiteral("倍行距");
        },
        lineSpaceText(WriteSetting::lineSpace()) + QStringLiteral("倍行距"),
        [](const QVariant &option) { return lineSpaceText(option.toDouble()) + QStringLiteral("倍"); }, this);
    lineSpace->setObjectName(QStringLiteral("WriteLineSpace"));

    for (QWidget *chooser : {static_cast<QWidget *>(font), static_cast<QWidget *>(fontSize),
             static_cast<QWidget *>(letterSpace), static_cast<QWidget *>(lineSpace)}) {
        _row->addWidget(chooser);
        // Shown with the row, also when they replace the ones of a row already shown.
        chooser->show();
    }
}

QCoro::Task<> WriteHeaderView::storeWriteFont(
    QPointer<WriteHeaderView> view, FontInfo font, bool hasBackground)
{
    AppFontManager fonts;
    auto storing = fonts.useWriteFont(std::move(font));
    co_await std::move(storing);
    if (view)
        view->stored(hasBackground);
}

void WriteHeaderView::stored(bool hasBackground)
{
    // The chooser shows its new value itself: the row stays as it is.
    _builtFrom = choosersFrom(hasBackground);
    if (_onSettingChanged)
        _onSettingChanged();
}
