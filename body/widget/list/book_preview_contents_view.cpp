/*
 * Paints a scrollable table of contents row by row and turns clicks into chapter selections.
 * relayout stores the top of each entry in _tops, and painting, hit testing and jumping all work
 * from those offsets, so it has to run when the entries or the viewport height change. A left
 * press remembers an entry, and a release on the same entry starts the select coroutine, which
 * waits for the action before it marks the chapter. setChapterId moves the list only for a chapter
 * other than _current.
 */
#include "widget/list/book_preview_contents_view.h"

#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/icon/icon_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr uint kCheckGlyph = 0xE6A8;

} // namespace

BookPreviewContentsView::BookPreviewContentsView(qreal panelWidth, SelectAction onSelect, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _panelWidth(panelWidth)
    , _onSelect(std::move(onSelect))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(rowHeight);
}

int BookPreviewContentsView::panelHeight(qreal screenHeight)
{
    // Leaves at least 120 pixels of the screen free: a height of 600 gives 480, a height of 800
    // the maximum of 520.
    return int(qMin(screenHeight - 120, qreal(maxPanelHeight)));
}

QSize BookPreviewContentsView::sizeHint() const
{
    return QSize(qRound(_panelWidth), maxPanelHeight);
}

void BookPreviewContentsView::setContents(QList<ContentsPreviewVo> contents)
{
    _contents = std::move(contents);
    // The tops must belong to the new entries before setChapterId jumps by them.
    relayout();
    // The chapter treated as current is looked up again in the new entries.
    const qint64 current = _current;
    // Cleared so that setChapterId does not return early on an unchanged id. If no chapter was
    // current, it does return and the list does not jump.
    _current = 0;
    setChapterId(current);
}

void BookPreviewContentsView::setChapterId(qint64 chapterId)
{
    if (chapterId == _current)
        return;
    _current = chapterId;
    // Stays -1 when no entry has this id; the list then goes to its start, as it does for the
    // first entry.
    int index = -1;
    for (int i = 0; i < _contents.size(); ++i) {
        if (_contents.at(i).chapter.id == chapterId) {
            index = i;
            break;
        }
    }
    // The chapter being read becomes the second row from the top.
    jumpTo(index > 0 ? index - 1 : 0);
    viewport()->update();
}

void BookPreviewContentsView::relayout()
{
    _tops.resize(_contents.size());
    int offset = 0;
    for (int i = 0; i < _contents.size(); ++i) {
        _tops[i] = offset;
        // An entry that opens a volume takes 48 + 57 = 105 pixels, any other 57. If only the first
        // one opens a volume, the tops are 0, 105, 162 and so on.
        offset += (_contents.at(i).isFirst ? headerHeight : 0) + rowHeight;
    }
    _total = offset;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Always scrollable: at least one pixel beyond the panel.
    verticalScrollBar()->setRange(0, qMax(1, _total - viewport()->height()));
    viewport()->update();
}

void BookPreviewContentsView::jumpTo(int index)
{
    if (index < 0 || index >= _tops.size()) {
        verticalScrollBar()->setValue(0);
        return;
    }
    verticalScrollBar()->setValue(_tops.at(index));
}

int BookPreviewContentsView::entryAtOffset(int offset) const
{
    if (_tops.isEmpty())
        return -1;
    // Finds the last entry whose top is not below the offset: with tops 0, 105 and 162, offset 104
    // gives 0 and offset 105 gives 1. An offset beyond the last row still gives the last entry, a
    // negative one gives -1.
    auto it = std::upper_bound(_tops.cbegin(), _tops.cend(), offset);
    return int(std::distance(_tops.cbegin(), it)) - 1;
}

int BookPreviewContentsView::firstVisibleIndex() const
{
    return entryAtOffset(verticalScrollBar()->value());
}

QRect BookPreviewContentsView::rowRect(int index) const
{
    if (index < 0 || index >= _tops.size())
        return {};
    const int header = _contents.at(index).isFirst ? headerHeight : 0;
    return QRect(0, _tops.at(index) + header - verticalScrollBar()->value(), viewport()->width(), rowHeight);
}

int BookPreviewContentsView::indexAt(QPoint position) const
{
    const int offset = position.y() + verticalScrollBar()->value();
    const int index = entryAtOffset(offset);
    // entryAtOffset does not know where the last row ends, so the space below it is ruled out
    // here.
    if (index < 0 || offset >= _total)
        return -1;
    // The sticky header takes clicks on itself.
    int group = -1;
    const int headerTop = stickyHeaderTop(&group);
    if (group >= 0 && position.y() < headerTop + headerHeight)
        return -1;
    const int header = _contents.at(index).isFirst ? headerHeight : 0;
    // An entry's top includes its volume header, and a click on that header selects nothing.
    if (offset < _tops.at(index) + header)
        return -1;
    return index;
}

void BookPreviewContentsView::paintHeader(QPainter &painter, const QRect &box, const QString &volume) const
{
    painter.fillRect(box, themes::colorBackground());
    const TextStyle style = themes::bodyText1().copyWith(12);
    painter.setFont(style.font());
    painter.setPen(style.color);
    // One pixel less in height keeps the text clear of the divider on the box's last pixel line.
    const QRect text(box.left() + sideMargin, box.top(), qRound(_panelWidth) - 32, box.height() - 1);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(volume, Qt::ElideRight, text.width()));
    painter.fillRect(QRect(box.left() + sideMargin, box.bottom(), box.width() - 2 * sideMargin, 1),
        themes::colorDivider());
}

void BookPreviewContentsView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel: rounded top corners, square bottom ones.
    QPainterPath panel;
    const QRectF area = viewport()->rect();
    // The shape reaches 16 pixels below the viewport, so its lower rounded corners fall outside
    // and the visible bottom stays square.
    panel.addRoundedRect(area.adjusted(0, 0, 0, 16), 16, 16);
    painter.fillPath(panel, themes::colorBackground());
    painter.setClipPath(panel);
    if (_contents.isEmpty())
        return;
    const int scroll = verticalScrollBar()->value();
    const int width = viewport()->width();
    const TextStyle title = themes::subtitle1().copyWith(std::nullopt, std::nullopt, 400);
    // The walk starts at the entry under the top edge and stops at the first one below the
    // viewport, so rows out of sight are not painted.
    int index = qMax(0, entryAtOffset(scroll));
    for (; index < _contents.size() && _tops.at(index) - scroll < viewport()->height(); ++index) {
        const ContentsPreviewVo &entry = _contents.at(index);
        int top = _tops.at(index) - scroll;
        if (entry.isFirst) {
            paintHeader(painter, QRect(0, top, width, headerHeight), entry.chapter.volumeName);
            top += headerHeight;
        }
        const QRect row(0, top, width, rowHeight);
        // 0 stands for no chapter, so an entry with the id 0 is not marked.
        const bool current = entry.chapter.id == _current && _current != 0;
        QFont font = title.font();
        painter.setFont(font);
        painter.setPen(current ? themes::colorPrimary() : title.color);
        // The current row's title ends 25 + 16 + 16 = 57 pixels earlier, clear of the check mark
        // painted from width - 32 to width - 16.
        const int right = current ? 25 + 16 + 16 : 0;
        const QRect text = row.adjusted(sideMargin, 0, -sideMargin - right, -1);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(entry.chapter.title, Qt::ElideRight, text.width()));
        if (current)
            GlyphIcon::paintGlyph(painter, QRectF(width - 16 - 16, top + (rowHeight - 16) / 2.0, 16, 16),
                kCheckGlyph, themes::colorIconSelect());
        painter.fillRect(QRect(sideMargin, row.bottom(), width - 2 * sideMargin, 1), themes::colorDivider());
    }
    // The sticky header of the volume at the top, pushed up by the next volume's header.
    int group = -1;
    const int headerTop = stickyHeaderTop(&group);
    // Painted after the rows, because it has to cover those scrolled beneath it.
    if (group >= 0)
        paintHeader(
            painter, QRect(0, headerTop, width, headerHeight), _contents.at(group).chapter.volumeName);
}

// Goes back from the first visible entry to the one that opens its volume, then forward to the
// next opening one. The header rests at 0 until that next entry is less than 48 pixels from the
// top: at 30 pixels the answer is 30 - 48 = -18. `group` stays -1 when the list is empty or no
// entry up to here opens a volume.
int BookPreviewContentsView::stickyHeaderTop(int *group) const
{
    *group = -1;
    const int scroll = verticalScrollBar()->value();
    const int first = entryAtOffset(scroll);
    if (first < 0)
        return 0;
    int start = first;
    while (start > 0 && !_contents.at(start).isFirst)
        --start;
    if (!_contents.at(start).isFirst)
        return 0;
    *group = start;
    for (int next = first + 1; next < _contents.size(); ++next) {
        if (_contents.at(next).isFirst)
            return qMin(0, _tops.at(next) - scroll - headerHeight);
        // Entries further down lie lower still and cannot push the header, so the search can end.
        if (_tops.at(next) - scroll > headerHeight)
            break;
    }
    return 0;
}

void BookPreviewContentsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int value = verticalScrollBar()->value();
    // The tops do not depend on the size, but the page step and the scroll range do.
    relayout();
    verticalScrollBar()->setValue(value);
}

void BookPreviewContentsView::scrollContentsBy(int, int)
{
    // The sticky header and the rounded corners do not move along with the rows, so the whole
    // viewport is painted anew.
    viewport()->update();
}

void BookPreviewContentsView::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    event->accept();
}

void BookPreviewContentsView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before any return, so one press leads to at most one selection.
    const int pressed = _pressed;
    _pressed = -1;
    if (pressed < 0 || indexAt(event->position().toPoint()) != pressed)
        return;
    detachLogged(select(_contents.at(pressed)), QStringLiteral("BookPreviewContentsView.select"));
}

// The entry is taken by value, because setContents may replace the list while the action is
// awaited.
QCoro::Task<> BookPreviewContentsView::select(ContentsPreviewVo entry)
{
    // The view can be deleted during the wait; after it, members may be used only if this pointer
    // is still set.
    QPointer<BookPreviewContentsView> self(this);
    if (_onSelect) {
        try {
            co_await _onSelect(entry);
        } catch (const std::exception &error) {
            CommonLog::logError(
                QStringLiteral("BookPreviewContentsView.select:") + QString::fromUtf8(error.what()));
        }
    }
    if (!self)
        co_return;
    // Marked as current here, so the preview's following update does not move the list.
    self->_current = entry.chapter.id;
    self->viewport()->update();
    emit self->selected(entry.chapter.id);
}
