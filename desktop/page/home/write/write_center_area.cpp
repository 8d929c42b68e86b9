/*
 * Stacks the writing page's centre by hand, without a Qt layout. Setters store a piece or a flag
 * and then call place(), which computes the rectangles afresh from the current size and stored
 * state; a resize takes the same path. Pieces are held in QPointer, so one destroyed elsewhere
 * reads as null and is skipped. Stay changes in the write room rebuild the progress view through
 * refreshRoomProgress().
 */
#include "desktop/page/home/write/write_center_area.h"

#include "desktop/page/home/write/write_sensitive_badge.h"
#include "desktop/page/rooming/write_room_progress_view.h"
#include "module/write/rooming/write_room.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QFrame>
#include <QToolButton>

WriteCenterArea::WriteCenterArea(QWidget *parent)
    : QWidget(parent)
    // The line above the footer, in the dialog divider colour of the theme shown.
    , _line(ThemedText::divider(this, [] { return themes::colorDialogDivider(); }))
    , _badge(new WriteSensitiveBadge(this))
{
    setObjectName(QStringLiteral("CenterArea"));
    _line->setObjectName(QStringLiteral("FooterLine"));
    _badge->hide();
    if (WriteRoom *room = roomingInstance())
        connect(room, &WriteRoom::stayChanged, this, &WriteCenterArea::refreshRoomProgress);
    // Picks up a stay already running at construction, since the signal reports only later
    // changes.
    refreshRoomProgress();
}

void WriteCenterArea::refreshRoomProgress()
{
    const WriteRoom *room = roomingInstance();
    const auto locking = room ? room->locking() : std::nullopt;
    // Deleting clears the QPointer, so without a lock place() finds no progress view.
    delete _roomProgress;
    if (locking) {
        _roomProgress = new WriteRoomProgressView(*locking, this);
        _roomProgress->show();
    }
    place();
}

void WriteCenterArea::setEditor(QWidget *editor)
{
    _editor = editor;
    editor->setParent(this);
    editor->setObjectName(QStringLiteral("Editor"));
    editor->show();
    // The editor fills the full width and must stay beneath the overlapping pieces; place() raises
    // the others but never the editor.
    editor->lower();
    place();
}

void WriteCenterArea::setFooter(QWidget *footer)
{
    delete _footer;
    _footer = footer;
    footer->setParent(this);
    footer->show();
    place();
}

void WriteCenterArea::setFindBar(QWidget *findBar)
{
    // Without this return, passing the current bar again would delete it and then use it.
    if (findBar == _findBar)
        return;
    delete _findBar;
    _findBar = findBar;
    if (findBar) {
        findBar->setParent(this);
        findBar->show();
    }
    place();
}

void WriteCenterArea::setBottomPanel(QWidget *panel, int height)
{
    // Passing the current panel again keeps it alive, so this call can also just change its
    // height.
    if (panel != _bottom)
        delete _bottom;
    _bottom = panel;
    _bottomHeight = panel ? height : 0;
    if (panel) {
        panel->setParent(this);
        panel->show();
    }
    place();
}

QWidget *WriteCenterArea::takeBottomPanel()
{
    QWidget *taken = _bottom;
    // Cleared before place() so the editor regains the space. The panel is still a child of this
    // area until the caller reparents it.
    _bottom = nullptr;
    _bottomHeight = 0;
    place();
    return taken;
}

void WriteCenterArea::setSideColumns(bool contentsShown, bool pluginShown)
{
    _contentsShown = contentsShown;
    _pluginShown = pluginShown;
    place();
}

void WriteCenterArea::setHasBackground(bool hasBackground)
{
    _hasBackground = hasBackground;
    place();
}

void WriteCenterArea::setSensitiveCount(std::optional<int> count)
{
    if (count && *count > 0) {
        _badge->setCount(*count);
        _badge->show();
    } else {
        _badge->hide();
    }
    place();
}

void WriteCenterArea::setGuideTip(QWidget *tip)
{
    if (tip == _guide)
        return;
    // The old tip may be the sender of the tap that dismissed it.
    if (_guide) {
        _guide->hide();
        _guide->deleteLater();
    }
    _guide = tip;
    if (tip) {
        tip->setParent(this);
        tip->show();
    }
    place();
}

void WriteCenterArea::setToggles(QToolButton *contents, QToolButton *plugin)
{
    _contentsToggle = contents;
    _pluginToggle = plugin;
    for (QToolButton *button : {contents, plugin}) {
        // Reparenting hides a widget, hence the show() that follows.
        if (button && button->parentWidget() != this)
            button->setParent(this);
        if (button)
            button->show();
    }
    place();
}

void WriteCenterArea::setToggleOffset(int offset)
{
    _toggleOffset = offset;
    place();
}

QRect WriteCenterArea::editorGeometry() const
{
    return _editor ? _editor->geometry() : QRect();
}

void WriteCenterArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Later raise() calls end up on top, so the order here is the stacking order. With both columns
// shown, w = 1000 gives barX = -10 and barWidth = 1020.
void WriteCenterArea::place()
{
    const int w = width();
    const int h = height();
    const int left = _contentsShown ? -sideInset : 0;
    const int right = _pluginShown ? -sideInset : 0;
    const int barX = left;
    const int barWidth = w - left - right;
    const int top = _findBar ? findHeight : 0;
    const int bottom = footerHeight + _bottomHeight;
    // With h = 700, a find bar and a 41 px panel, the editor gets 700 - 48 - 89 = 563; qMax keeps
    // a very short area from giving a negative height.
    if (_editor)
        _editor->setGeometry(0, top, w, qMax(0, h - top - bottom));
    if (_findBar) {
        _findBar->setGeometry(barX, 0, barWidth, findHeight);
        _findBar->raise();
    }
    if (_footer) {
        _footer->setGeometry(barX, h - footerHeight, barWidth, footerHeight);
        _footer->raise();
    }
    if (_bottom) {
        _bottom->setGeometry(barX, h - footerHeight - _bottomHeight, barWidth, _bottomHeight);
        _bottom->raise();
    }
    _line->setVisible(!_hasBackground);
    _line->setGeometry(barX, h - footerHeight - 1, barWidth, 1);
    _line->raise();
    // isHidden() reflects an explicit hide, so the badge is placed even before the area itself is
    // on screen.
    if (!_badge->isHidden()) {
        _badge->move(w - (right + 20) - _badge->width(), h - bottom - 8 - _badge->height());
        _badge->raise();
    }
    if (_roomProgress) {
        // Over the footer by 10 px.
        _roomProgress->setGeometry(
            barX, h - (footerHeight - 10) - _roomProgress->height(), barWidth, _roomProgress->height());
        _roomProgress->raise();
    }
    if (_guide) {
        // Centred on the bars, 16 px above the footer; the bottom panel's height is not counted,
        // so the tip can overlap it.
        _guide->move(barX + (barWidth - _guide->width()) / 2, h - footerHeight - 16 - _guide->height());
        _guide->raise();
    }
    // Only a hidden column's button is here; a shown one's rides on its divider.
    if (_contentsToggle && _contentsToggle->parentWidget() == this) {
        _contentsToggle->setGeometry(0, h - _toggleOffset - 24, 12, 24);
        _contentsToggle->raise();
    }
    if (_pluginToggle && _pluginToggle->parentWidget() == this) {
        _pluginToggle->setGeometry(w - 12, h - _toggleOffset - 24, 12, 24);
        _pluginToggle->raise();
    }
}
