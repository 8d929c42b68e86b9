/*
 * Holds a reading position, a chapter index and a page index, and moves it over pages that are
 * laid out on demand. The page queries go through pages(), which loads and lays out a chapter when
 * it is first needed and keeps the result by chapter index until the page size changes. Turning
 * back into the previous chapter lays that chapter out first, because its last page is only known
 * from its page count.
 */
#include "novel_reader.h"

#include <QFontMetricsF>
#include <QTextLayout>

NovelReader::NovelReader(QList<ReaderChapter> chapters, int startIndex, std::function<QString(qint64)> loader,
    Style style, QObject *parent)
    : QObject(parent)
    , _chapters(std::move(chapters))
    , _loader(std::move(loader))
    , _style(std::move(style))
    , _chapter(qBound(0, startIndex, qMax(0, int(_chapters.size()) - 1)))
{ }

void NovelReader::setPageSize(QSizeF size)
{
    if (size == _size)
        return;
    _size = size;
    // The cached pages fit the old size, so they go before pageCount() below, which then lays the
    // chapter out anew. If 10 pages become 6, page index 9 is pulled back to 5.
    _pages.clear();
    _page = qMin(_page, qMax(0, pageCount(_chapter) - 1));
    emit pageChanged();
}

std::optional<ReaderChapter> NovelReader::getCurrentChapter() const
{
    if (_chapters.isEmpty())
        return std::nullopt;
    return _chapters[_chapter];
}

int NovelReader::pageCount(int chapter)
{
    if (chapter < 0 || chapter >= _chapters.size())
        return 0;
    // The first call for a chapter runs the loader and the layout, so this is not a plain lookup.
    return int(pages(chapter).size());
}

NovelReader::Page NovelReader::currentPage()
{
    if (_chapters.isEmpty())
        return {};
    const QList<Page> &all = pages(_chapter);
    return _page < all.size() ? all[_page] : Page {};
}

void NovelReader::nextPage()
{
    if (_chapters.isEmpty())
        return;
    if (_page + 1 < pageCount(_chapter))
        ++_page;
    else if (_chapter + 1 < _chapters.size()) {
        ++_chapter;
        _page = 0;
    } else
        return;
    emit pageChanged();
}

void NovelReader::previousPage()
{
    if (_chapters.isEmpty())
        return;
    if (_page > 0)
        --_page;
    else if (_chapter > 0) {
        --_chapter;
        // Counted after the chapter index went down: a previous chapter of 8 pages opens at page
        // index 7.
        _page = qMax(0, pageCount(_chapter) - 1);
    } else
        return;
    emit pageChanged();
}

void NovelReader::firstPage()
{
    _page = 0;
    emit pageChanged();
}

void NovelReader::lastPage()
{
    _page = qMax(0, pageCount(_chapter) - 1);
    emit pageChanged();
}

void NovelReader::gotoChapter(qint64 chapterId)
{
    for (int i = 0; i < _chapters.size(); ++i) {
        if (_chapters[i].id == chapterId) {
            _chapter = i;
            _page = 0;
            emit pageChanged();
            return;
        }
    }
}

const QList<NovelReader::Page> &NovelReader::pages(int chapter)
{
    auto found = _pages.find(chapter);
    if (found == _pages.end()) {
        const ReaderChapter &value = _chapters[chapter];
        // The loader runs synchronously here; without one only the title is laid out. The
        // reference returned points into the hash, so do not hold it while another chapter is laid
        // out or the cache is cleared.
        found = _pages.insert(chapter, layout(value, _loader ? _loader(value.id) : QString()));
    }
    return *found;
}

QList<NovelReader::Page> NovelReader::layout(const ReaderChapter &chapter, const QString &text) const
{
    const qreal width = qMax<qreal>(1, _size.width() - 2 * _style.margin);
    // The small texts take a line above and below the text.
    const qreal smallLine = QFontMetricsF(_style.small).height() + 8;
    const qreal top = _style.margin + smallLine;
    const qreal bottom = _size.height() - _style.margin - smallLine;
    QList<Page> out;
    Page page;
    qreal y = top;
    auto place = [&](const QString &line, bool title, qreal height) {
        // A line taller than the whole text area still goes on an empty page; without the
        // isEmpty() check a blank page would be put before it.
        if (y + height > bottom && !page.isEmpty()) {
            out.append(page);
            page.clear();
            y = top;
        }
        page.append(Line {line, title, y});
        y += height;
    };
    auto flow = [&](const QString &paragraph, const QFont &font, bool title, qreal lineHeight) {
        QTextLayout lines(paragraph, font);
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(width);
            place(paragraph.mid(line.textStart(), line.textLength()), title, lineHeight);
        }
        lines.endLayout();
    };
    const QFontMetricsF titleMetrics(_style.title);
    flow(chapter.title, _style.title, true, titleMetrics.height() * _style.titleLineHeight);
    const qreal bodyLine = QFontMetricsF(_style.body).height() * 1.5;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty())
            continue;
        flow(paragraph, _style.body, false, bodyLine);
    }
    // Even a chapter without lines gets one empty page, so a valid chapter has a page count of at
    // least 1.
    if (!page.isEmpty() || out.isEmpty())
        out.append(page);
    return out;
}
