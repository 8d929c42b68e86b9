#include "desktop/page/home/write/write_header_view.h"

#include "desktop/page/home/write/write_select_box.h"
#include "module/write/write_setting.h"
#include "tool/resource/font_info.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

namespace {

// A glyph button; its label is what a tooltip and an accessibility client show.
QToolButton *captionButton(const QString &glyph, const QString &label, int width, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setFixedSize(width, WriteHeaderView::barHeight);
    return button;
}

// The stored value as it is, in its shortest exact form (1.0625, not 1.063).
QString lineSpaceText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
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

WriteHeaderView::WriteHeaderView(bool hasBackground, std::function<void()> onClose,
    std::function<void()> onSettingChanged, QWidget *parent)
    : QWidget(parent)
    , _close(captionButton(QStringLiteral("‹"), QStringLiteral("返回"), 48, this))
    , _right(new QWidget(this))
    , _onSettingChanged(std::move(onSettingChanged))
    , _hasBackground(hasBackground)
{
    setObjectName(QStringLiteral("WriteHeader"));
    setFixedHeight(barHeight);
    connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    _builtFrom = choosersFrom(hasBackground);
    if (WriteSetting::isDisplayTopBar())
        _choosers = buildChoosers(hasBackground);
    // The shortcut row, the entries (the settings button last), a 6 px gap and the window caption.
    auto *row = new QHBoxLayout(_right);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(0);
    _shortcutSlot = new QHBoxLayout;
    _shortcutSlot->setSpacing(0);
    row->addLayout(_shortcutSlot);
    _entrySlot = new QHBoxLayout;
    _entrySlot->setSpacing(0);
    row->addLayout(_entrySlot);
    row->addSpacing(6);
    _caption = buildWindowCaption();
    row->addWidget(_caption);
    place();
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

void WriteHeaderView::refresh(bool hasBackground)
{
    if (hasBackground != _hasBackground) {
        _hasBackground = hasBackground;
        update();
    }
    if (choosersFrom(hasBackground) == _builtFrom)
        return;
    // The old choosers may be the sender of the choice that asked for the refresh.
    if (_choosers) {
        _choosers->hide();
        _choosers->deleteLater();
        _choosers = nullptr;
    }
    _builtFrom = choosersFrom(hasBackground);
    if (WriteSetting::isDisplayTopBar()) {
        _choosers = buildChoosers(hasBackground);
        _choosers->show();
    }
    place();
}

void WriteHeaderView::setIndicator(QWidget *indicator)
{
    if (indicator == _indicator) {
        place();
        return;
    }
    delete _indicator;
    _indicator = indicator;
    if (indicator) {
        indicator->setParent(this);
        indicator->show();
    }
    place();
}

QToolButton *WriteHeaderView::addEntry(
    const QString &glyph, const QString &label, std::function<void()> onClick)
{
    auto *button = captionButton(glyph, label, entryWidth, _right);
    connect(button, &QToolButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    // A later entry stands left of the ones before it.
    _entrySlot->insertWidget(0, button);
    place();
    return button;
}

void WriteHeaderView::setShortcutBar(QWidget *bar)
{
    // The old bar may be the sender of the click that asked for the new one.
    if (_shortcutBar) {
        _shortcutBar->hide();
        _shortcutBar->deleteLater();
    }
    _shortcutBar = bar;
    if (bar) {
        _shortcutSlot->addWidget(bar);
        bar->show();
    }
    place();
}

void WriteHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WriteHeaderView::paintEvent(QPaintEvent *)
{
    // The line that opens the caption, drawn here under the caption's left margin.
    QPainter painter(this);
    painter.fillRect(captionLine(), dividerColour(_hasBackground));
}

QRect WriteHeaderView::captionLine() const
{
    const QPoint at = _caption->mapTo(this, QPoint(0, 0));
    return QRect(at.x(), (barHeight - dividerLength) / 2, 1, dividerLength);
}

QColor WriteHeaderView::dividerColour(bool hasBackground)
{
    QColor colour = themes::colorDivider();
    if (hasBackground)
        colour.setAlphaF(colour.alphaF() * 0.2f);
    return colour;
}

void WriteHeaderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
}

void WriteHeaderView::place()
{
    // Sized once the bar is shown: while the page is built its pieces come one by one.
    if (!isVisible())
        return;
    _close->move(0, 0);
    if (_indicator) {
        _indicator->adjustSize();
        _indicator->move(indicatorLeft, (barHeight - _indicator->height()) / 2);
    }
    if (_choosers) {
        _choosers->adjustSize();
        _choosers->move(choosersLeft, (barHeight - _choosers->height()) / 2);
    }
    _right->adjustSize();
    _right->setGeometry(width() - _right->width(), 0, _right->width(), barHeight);
}

QWidget *WriteHeaderView::buildChoosers(bool hasBackground)
{
    _builtFrom = choosersFrom(hasBackground);
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool bordered = !hasBackground;
    auto changed = [this, hasBackground](QCoro::Task<bool> storing) {
        detachLogged(std::move(storing), QStringLiteral("WriteHeaderView.store"));
        // The chooser shows its new value itself.
        _builtFrom = choosersFrom(hasBackground);
        if (_onSettingChanged)
            _onSettingChanged();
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
        _fontManager.getWriteFont().name, fontName, box);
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
            return option.toString();
        },
        QString::number(WriteSetting::editFontSize()), {}, box);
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
        QStringLiteral("字距：") + QString::number(WriteSetting::letterSpace()), {}, box);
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
        [](const QVariant &option) { return lineSpaceText(option.toDouble()) + QStringLiteral("倍"); }, box);
    lineSpace->setObjectName(QStringLiteral("WriteLineSpace"));

    row->addWidget(font);
    row->addWidget(fontSize);
    row->addWidget(letterSpace);
    row->addWidget(lineSpace);
    return box;
}

QCoro::Task<> WriteHeaderView::storeWriteFont(
    QPointer<WriteHeaderView> bar, FontInfo font, bool hasBackground)
{
    AppFontManager fonts;
    auto storing = fonts.useWriteFont(std::move(font));
    co_await std::move(storing);
    if (!bar)
        co_return;
    // The chooser shows its new value itself.
    bar->_builtFrom = choosersFrom(hasBackground);
    if (bar->_onSettingChanged)
        bar->_onSettingChanged();
}

QWidget *WriteHeaderView::buildWindowCaption()
{
    auto *caption = new QWidget(_right);
    auto *row = new QHBoxLayout(caption);
    // The opening line (painted by the bar), then a 12 px gap.
    row->setContentsMargins(1 + 12, 0, 0, 0);
    row->setSpacing(0);
    auto *minimise = captionButton(QStringLiteral("—"), QStringLiteral("最小化"), 28, caption);
    auto *maximise = captionButton(QStringLiteral("□"), QStringLiteral("最大化"), 28, caption);
    auto *close = captionButton(QStringLiteral("×"), QStringLiteral("关闭"), 34, caption);
    connect(minimise, &QToolButton::clicked, this, [this] {
        QWidget *w = window();
        if (w->isMinimized())
            w->showNormal();
        else
            w->showMinimized();
    });
    connect(maximise, &QToolButton::clicked, this, [this] {
        QWidget *w = window();
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
    });
    // The window's own close handling runs (write-room refusal, close callbacks, unsynced changes).
    connect(close, &QToolButton::clicked, this, [this] { window()->close(); });
    row->addWidget(minimise);
    row->addWidget(maximise);
    row->addWidget(close);
    return caption;
}
