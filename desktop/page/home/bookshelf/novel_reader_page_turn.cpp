/*
 * Shows one page out of a small window of laid out pages and turns within that window until it
 * runs out. At either end the turn waits for the reader to supply more pages and then rebuilds the
 * window around the current page. Starting and the pages the reader pushes through its callback
 * replace the window as a whole. Each of these ways ends in shown(), which reports the page to the
 * reader, schedules the repaint and emits pageShown.
 */
#include "novel_reader_page_turn.h"

#include "module/book/reader/novel_reader.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

NovelReaderPageTurn::NovelReaderPageTurn(NovelReader *reader, QWidget *parent)
    : QWidget(parent)
    , _reader(reader)
{
    setFocusPolicy(Qt::StrongFocus);
    // The reader keeps this callback and may outlive the widget, so the callback holds a guarded
    // pointer instead of this.
    QPointer<NovelReaderPageTurn> self(this);
    reader->setOnPages([self](QList<TextPage> pages) {
        if (self)
            self->showPages(std::move(pages));
    });
}

QCoro::Task<> NovelReaderPageTurn::start()
{
    QPointer<NovelReaderPageTurn> self(this);
    auto laying = _reader->getInitPages();
    QList<TextPage> pages = co_await std::move(laying);
    if (self)
        showPages(std::move(pages));
}

const TextPage *NovelReaderPageTurn::currentPage() const
{
    // The pointer leads into _pages and is only good until that list is next replaced.
    return _index >= 0 && _index < _pages.size() ? &_pages[_index] : nullptr;
}

void NovelReaderPageTurn::showPages(QList<TextPage> pages)
{
    _pages = std::move(pages);
    _index = _pages.isEmpty() ? -1 : 0;
    const int chapter = _reader ? _reader->chapterIndex() : 0;
    // The list may hold pages of other chapters too, so the first page of the reader's chapter is
    // searched for. With chapter 3 current and (chapter, page) entries (2,0), (2,1), (3,0), (3,1),
    // index 2 is shown; without a match index 0 stays.
    for (int i = 0; i < _pages.size(); ++i) {
        if (_pages[i].chapterIndex == chapter && _pages[i].pageIndex == 0) {
            _index = i;
            break;
        }
    }
    shown();
}

void NovelReaderPageTurn::shown()
{
    if (const TextPage *page = currentPage(); page && _reader)
        _reader->onPageChange(*page);
    update();
    emit pageShown();
}

QCoro::Task<> NovelReaderPageTurn::nextPage()
{
    // While pages are being fetched further turns are dropped, not queued, so quick clicks cannot
    // start a second fetch.
    if (_turning || !currentPage() || !_reader)
        co_return;
    if (_index + 1 < _pages.size()) {
        ++_index;
        shown();
        co_return;
    }
    QPointer<NovelReaderPageTurn> self(this);
    // A copy, because _pages can be replaced while the task waits and a reference into it would
    // dangle.
    const TextPage current = _pages[_index];
    _turning = true;
    auto loading = _reader->getNextPages(current);
    QList<TextPage> after = co_await std::move(loading);
    // The widget may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    _turning = false;
    if (after.isEmpty())
        co_return;
    // The window now begins with the page just left, so the new page is at index 1 and one step
    // back needs no fetch. Pages before that are dropped and fetched again when needed.
    _pages = QList<TextPage> {current} + after;
    _index = 1;
    shown();
}

QCoro::Task<> NovelReaderPageTurn::previousPage()
{
    if (_turning || !currentPage() || !_reader)
        co_return;
    if (_index > 0) {
        --_index;
        shown();
        co_return;
    }
    QPointer<NovelReaderPageTurn> self(this);
    const TextPage current = _pages[_index];
    _turning = true;
    auto loading = _reader->getPrevPages(current);
    QList<TextPage> before = co_await std::move(loading);
    if (!self)
        co_return;
    _turning = false;
    if (before.isEmpty())
        co_return;
    // Nearest first: reversed they come before the current page.
    std::reverse(before.begin(), before.end());
    // The index is that of the page just before the current one. From page 5 with 4, 3, 2 fetched,
    // the reversed window is 2, 3, 4, 5 and index 2 shows page 4.
    _index = int(before.size()) - 1;
    _pages = before + QList<TextPage> {current};
    shown();
}

void NovelReaderPageTurn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themes::colorDialogBackground());
    const TextPage *page = currentPage();
    if (!page || !_reader)
        return;
    const PageStyle &style = _reader->pageStyle();
    const qreal textWidth = width() - 2 * style.margin;
    if (const auto chapter = _reader->getCurrentChapter()) {
        painter.setPen(themes::colorTextDisable());
        painter.setFont(style.info.font);
        painter.drawText(QRectF(style.margin, style.margin / 2, textWidth, 20),
            Qt::AlignLeft | Qt::AlignVCenter, chapter->title);
        painter.drawText(QRectF(style.margin, height() - style.margin / 2 - 20, textWidth, 20),
            Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("%1/%2").arg(page->pageIndex + 1).arg(_reader->getChapterPageCount(*page)));
    }
    painter.setPen(themes::colorText());
    for (const TextLine &line : page->lines) {
        // The font is a copy for each line, so the letter spacing of one line does not carry over
        // to the next.
        QFont font = line.isTitle ? style.title.font : style.content.font;
        if (line.letterSpacing)
            font.setLetterSpacing(QFont::AbsoluteSpacing, *line.letterSpacing);
        painter.setFont(font);
        // Drawing at a point places the baseline there, while dy is the top of the line, hence the
        // added ascent: dy 100 with ascent 15 draws at 115.
        painter.drawText(QPointF(line.dx, line.dy + QFontMetricsF(font).ascent()), line.text);
    }
}

void NovelReaderPageTurn::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event->position().x() < width() / 2.0)
        detachLogged(previousPage(), QStringLiteral("NovelReaderPageTurn.previousPage"));
    else
        detachLogged(nextPage(), QStringLiteral("NovelReaderPageTurn.nextPage"));
}

void NovelReaderPageTurn::keyPressEvent(QKeyEvent *event)
{
    if (!_reader)
        return;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        detachLogged(previousPage(), QStringLiteral("NovelReaderPageTurn.previousPage"));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        detachLogged(nextPage(), QStringLiteral("NovelReaderPageTurn.nextPage"));
        break;
    case Qt::Key_Home:
        detachLogged(_reader->gotoBegin(), QStringLiteral("NovelReader.gotoBegin"));
        break;
    case Qt::Key_End:
        detachLogged(_reader->gotoEnd(), QStringLiteral("NovelReader.gotoEnd"));
        break;
    case Qt::Key_Escape:
        emit escapePressed();
        break;
    default:
        // The base class ignores keys it does not handle, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}
