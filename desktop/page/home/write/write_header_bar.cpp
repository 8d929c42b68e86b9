#include "desktop/page/home/write/write_header_bar.h"

#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/feature/feature_icon.h"
#include "desktop/page/rooming/write_room_caption.h"
#include "module/write/rooming/write_room.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// A glyph button; its label is what a tooltip and an accessibility client show.
QToolButton *captionButton(uint glyph, qreal glyphSize, const QString &label, int width, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    GlyphIcon::onButton(button, glyph, glyphSize, [] { return themes::colorIconActivate(); });
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setFixedSize(width, WriteHeaderBar::barHeight);
    return button;
}

} // namespace

WriteHeaderBar::WriteHeaderBar(bool hasBackground, std::function<void()> onClose,
    std::function<void()> onSettingChanged, QWidget *parent)
    : QWidget(parent)
    , _close(captionButton(Glyphs::chevronLeft, 20, QStringLiteral("返回"), 48, this))
    , _right(new QWidget(this))
    , _choosers(new WriteHeaderView(hasBackground, std::move(onSettingChanged), this))
    , _hasBackground(hasBackground)
{
    setObjectName(QStringLiteral("WriteHeader"));
    setFixedHeight(barHeight);
    connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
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
    _right->raise();
    place();
}

void WriteHeaderBar::refresh(bool hasBackground)
{
    if (hasBackground != _hasBackground) {
        _hasBackground = hasBackground;
        update();
    }
    if (_choosers->refresh(hasBackground))
        place();
}

WriteHeaderView *WriteHeaderBar::choosers() const
{
    return _choosers->hasChoosers() ? _choosers : nullptr;
}

void WriteHeaderBar::setIndicator(QWidget *indicator)
{
    // The same indicator saying something new: only its own size and place follow.
    if (indicator == _indicator) {
        placeIndicator();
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

QToolButton *WriteHeaderBar::addEntry(uint glyph, const QString &label, std::function<void()> onClick)
{
    auto *button = captionButton(glyph, FeatureIcon::size, label, entryWidth, _right);
    connect(button, &QToolButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    // A later entry stands left of the ones before it.
    _entrySlot->insertWidget(0, button);
    place();
    return button;
}

void WriteHeaderBar::setShortcutBar(QWidget *bar)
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

void WriteHeaderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WriteHeaderBar::paintEvent(QPaintEvent *)
{
    // The line that opens the caption, drawn here under the caption's left margin.
    QPainter painter(this);
    painter.fillRect(captionLine(), WriteBackground::dividerColour(_hasBackground));
}

QRect WriteHeaderBar::captionLine() const
{
    const QPoint at = _caption->mapTo(this, QPoint(0, 0));
    return QRect(
        at.x(), (barHeight - WriteBackground::barDividerLength) / 2, 1, WriteBackground::barDividerLength);
}

void WriteHeaderBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
}

void WriteHeaderBar::place()
{
    // Sized once the bar is shown: while the page is built its pieces come one by one.
    if (!isVisible())
        return;
    _close->move(0, 0);
    placeIndicator();
    if (_choosers->hasChoosers()) {
        _choosers->adjustSize();
        _choosers->move(choosersLeft, (barHeight - _choosers->height()) / 2);
    }
    _right->adjustSize();
    _right->setGeometry(width() - _right->width(), 0, _right->width(), barHeight);
}

void WriteHeaderBar::placeIndicator()
{
    if (!_indicator || !isVisible())
        return;
    _indicator->adjustSize();
    _indicator->move(indicatorLeft, (barHeight - _indicator->height()) / 2);
}

void WriteHeaderBar::refreshCaption()
{
    const bool locked = inRooming();
    for (QWidget *button : _windowButtons)
        button->setVisible(!locked);
    _roomCaption->setVisible(locked);
    place();
}

QWidget *WriteHeaderBar::buildWindowCaption()
{
    auto *caption = new QWidget(_right);
    auto *row = new QHBoxLayout(caption);
    // The opening line (painted by the bar), then a 12 px gap.
    row->setContentsMargins(1 + 12, 0, 0, 0);
    row->setSpacing(0);
    auto *minimise = captionButton(Glyphs::minimise, 14, QStringLiteral("最小化"), 28, caption);
    auto *maximise = captionButton(Glyphs::maximise, 12, QStringLiteral("最大化"), 28, caption);
    auto *close = captionButton(Glyphs::close, 14, QStringLiteral("关闭"), 34, caption);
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
    // During a stay the window buttons give way to the shut-down button.
    _roomCaption = new WriteRoomCaption(caption);
    row->addWidget(_roomCaption);
    row->addSpacing(12);
    _windowButtons = {minimise, maximise, close};
    if (WriteRoom *room = roomingInstance())
        connect(room, &WriteRoom::stayChanged, this, &WriteHeaderBar::refreshCaption);
    refreshCaption();
    return caption;
}
