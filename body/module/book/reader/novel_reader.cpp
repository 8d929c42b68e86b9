/*
 * Lays chapter text out as positioned lines on pages and serves those pages to a view. PageBuilder
 * does the geometry for one chapter; NovelReader loads texts on demand and caches text and pages
 * in its chapter list. Preparation of the first pages starts once both contents and size are
 * known, in whichever order they arrive, and getInitPages waits for its signal. Jumps push pages
 * to the handler, while paging back and forth returns them to the caller.
 */
#include "module/book/reader/novel_reader.h"

#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>

namespace {

// Height kept free above the text: columns start at margin + 30, and the same 30 is taken off the
// bottom line.
constexpr double headerBand = 30;

// Lays one chapter out: lines cut to the column width, pages broken at the break limit, the lines of
// a full column spread down to the bottom line.
class PageBuilder
{
public:
    // The style is held by reference and must outlive the builder. It is declared as the first
    // member because top() already reads it in this initialiser list.
    PageBuilder(const PageStyle &style, int chapterIndex)
        : _style(style)
        , _chapterIndex(chapterIndex)
        , _x(style.margin)
        , _y(top())
    {
        const double height = style.size.height();
        // pixelSize() is −1 for a font sized in points, hence the fallback.
        const double fontSize = style.content.font.pixelSize() > 0 ? style.content.font.pixelSize() : 14;
        _bottom = height - style.margin * 2 - headerBand;
        // The last position where a content line still fits. With height 800, margin 16, font 20
        // and line factor 1.5, the bottom is 738 and the limit 708.
        _breakLimit = _bottom - fontSize * style.content.height.value_or(1.0);
        _fontSize = fontSize;
    }

    QList<TextPage> build(const NovelChapter &chapter)
    {
        if (!chapter.title.isEmpty()) {
            QString rest = chapter.title;
            while (!rest.isEmpty())
                rest = place(rest, _style.title, true);
            _y += _style.titleSpacing;
        }
        const QStringList paragraphs
            = chapter.content.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &paragraph : paragraphs) {
            QString rest = paragraph;
            while (!rest.isEmpty()) {
                rest = place(rest, _style.content, false);
                // Breaks only while text of the paragraph remains. After its last line the check
                // below decides, so a paragraph ending at the limit causes one break and adds no
                // spacing at the top of the new column.
                if (!rest.isEmpty() && _y > _breakLimit)
                    newPage(true, false);
            }
            if (_y > _breakLimit)
                newPage(true, false);
            else
                _y += _style.paragraphSpacing;
        }
        // Closes the page even if columns are left, and without spreading, so a short last column
        // keeps its normal line spacing. Nothing is pending when the text ended exactly with a
        // full page.
        if (!_lines.isEmpty())
            newPage(false, true);
        // An empty chapter still gets one page without lines, because pagesAround takes first()
        // and last() of its neighbours' pages.
        if (_pages.isEmpty())
            _pages.append(TextPage {nullptr, _chapterIndex, 0, {}});
        return _pages;
    }

private:
    double top() const { return _style.margin + headerBand; }

    // Cuts the first line off the text, places it, and answers the rest.
    QString place(const QString &text, const PageStyle::Text &style, bool isTitle)
    {
        QTextLayout layout(text, style.font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(_style.columnWidth);
        layout.endLayout();
        // At least one character is taken, otherwise the loops in build would never end.
        const qsizetype length = std::max(1, line.textLength());
        TextLine placed {text.left(length), _x, _y, std::nullopt, isTitle};
        if (!isTitle && line.naturalTextWidth() > _style.columnWidth - _fontSize) {
            QTextLayout alone(placed.text, style.font);
            alone.beginLayout();
            QTextLine single = alone.createLine();
            // Wide enough that the text cannot wrap while it is measured.
            single.setLineWidth(1e9);
            alone.endLayout();
            // Spreads the missing width over the characters: 290 of 300 with 20 characters gives
            // 0.5 each.
            placed.letterSpacing
                = (_style.columnWidth - single.naturalTextWidth()) / double(placed.text.size());
        }
        _lines.append(placed);
        _y += style.height ? style.font.pixelSize() * *style.height : line.height();
        return text.mid(length);
    }

    // Ends the column, and the page too when it was the last column or `force` is set. Lines of
    // earlier columns stay in _lines until then, so _columnStart marks where the current column
    // begins.
    void newPage(bool spread, bool force)
    {
        const qsizetype count = _lines.size() - _columnStart;
        // The first line stays and the last moves by the whole gap: three lines with a gap of 10
        // shift by 0, 5 and 10. A single line would divide by zero.
        if (spread && count > 1) {
            const double gap = _bottom - _y;
            for (qsizetype i = 0; i < count; ++i)
                _lines[_columnStart + i].dy += gap * double(i) / double(count - 1);
        }
        if (_column == _style.columnCount || force) {
            _pages.append(TextPage {nullptr, _chapterIndex, int(_pages.size()), _lines});
            _lines.clear();
            _column = 1;
            _x = _style.margin;
        } else {
            ++_column;
            _x += _style.columnWidth + _style.columnSpacing;
        }
        _y = top();
        _columnStart = _lines.size();
    }

    const PageStyle &_style;
    int _chapterIndex;
    double _x;
    double _y;
    double _bottom = 0;
    double _breakLimit = 0;
    double _fontSize = 14;
    int _column = 1;
    qsizetype _columnStart = 0;
    QList<TextLine> _lines;
    QList<TextPage> _pages;
};

} // namespace

NovelReader::NovelReader(PageStyle style, QObject *parent)
    : QObject(parent)
    , _pageStyle(std::move(style))
{ }

QList<TextPage> NovelReader::buildTextPages(
    const PageStyle &style, int chapterIndex, const NovelChapter &chapter)
{
    PageBuilder builder(style, chapterIndex);
    return builder.build(chapter);
}

void NovelReader::setContents(QList<NovelChapter> chapters, Fill fill, int chapterIndex)
{
    _chapterList = std::move(chapters);
    _fillChapterContent = std::move(fill);
    // An index outside the list leaves the current chapter index as it was.
    if (!_chapterList.isEmpty() && chapterIndex >= 0 && chapterIndex < _chapterList.size())
        _chapterIndex = chapterIndex;
    // A flag of its own, since an empty chapter list is valid contents and yields an empty page
    // list.
    _contentsSet = true;
    if (_pageStyle.hasSize())
        detachLogged(preload(), QStringLiteral("NovelReader.preload"));
}

void NovelReader::setSize(double width, double height)
{
    if (_pageStyle.setSize(QSizeF(width, height))) {
        _initPages.reset();
        _preparing = false;
        // A preparation still running sees the new number when it resumes and drops its result.
        // Chapter texts are kept, so only the layout is repeated.
        ++_generation;
        for (NovelChapter &chapter : _chapterList)
            chapter.pages.reset();
    }
    if (_contentsSet)
        detachLogged(preload(), QStringLiteral("NovelReader.preload"));
}

QCoro::Task<> NovelReader::preload()
{
    if (_initPages || _preparing || !_pageStyle.hasSize())
        co_return;
    _preparing = true;
    const int generation = _generation;
    // The reader can be destroyed during the await, so `self` is tested before any member is
    // touched.
    QPointer<NovelReader> self(this);
    std::optional<QList<TextPage>> pages;
    try {
        auto building = pagesAround(_chapterIndex);
        pages = co_await std::move(building);
    } catch (...) {
        if (self && generation == _generation)
            _preparing = false;
        throw;
    }
    if (!self || generation != _generation)
        co_return;
    _preparing = false;
    // Stored before the signal, because the waiters read it as soon as they resume.
    _initPages = std::move(pages);
    emit initPagesReady();
}

QCoro::Task<QList<TextPage>> NovelReader::getInitPages()
{
    if (!_initPages) {
        if (!_contentsSet)
            throw AppException(QStringLiteral("未设置阅读器的章节目录"));
        if (!_pageStyle.hasSize())
            throw AppException(QStringLiteral("未设置阅读器的窗口大小"));
        // With no preparation running there would be no signal to wait for.
        if (!_preparing)
            throw AppException(QStringLiteral("从初始化失败"));
        co_await qCoro(this, &NovelReader::initPagesReady);
    }
    co_return QList<TextPage>(*_initPages);
}

QCoro::Task<> NovelReader::ensurePages(int index)
{
    if (_chapterList.at(index).pages)
        co_return;
    if (!_chapterList.at(index).content) {
        // setContents may replace the list while the text loads; the id shows whether this index
        // still means the same chapter.
        const qint64 id = _chapterList.at(index).id;
        auto filling = _fillChapterContent(_chapterList.at(index));
        QString text = co_await std::move(filling);
        if (index >= _chapterList.size() || _chapterList.at(index).id != id)
            throw AppException(QStringLiteral("不存在的小说章节"));
        _chapterList[index].content = std::move(text);
    }
    QList<TextPage> pages = buildTextPages(_pageStyle, index, _chapterList.at(index));
    // buildTextPages leaves the reader null, so it is filled in here.
    for (TextPage &page : pages)
        page._reader = this;
    _chapterList[index].pages = std::move(pages);
}

QCoro::Task<QList<TextPage>> NovelReader::pagesAround(int index)
{
    const int count = int(_chapterList.size());
    if (count == 0)
        co_return QList<TextPage>();
    // Clamped at both ends: of five chapters, index 0 lays out 0 and 1, index 4 lays out 3 and 4.
    for (int i = std::max(index - 1, 0); i <= std::min(index + 1, count - 1); ++i) {
        auto laying = ensurePages(i);
        co_await std::move(laying);
    }
    QList<TextPage> result;
    if (index > 0)
        result.append(_chapterList.at(index - 1).pages->last());
    result.append(*_chapterList.at(index).pages);
    if (index + 1 < count)
        result.append(_chapterList.at(index + 1).pages->first());
    co_return result;
}

QCoro::Task<> NovelReader::jump(int index)
{
    if (!_onPages)
        co_return;
    // Comes before any use of the index, which is −1 when gotoEnd or gotoChapter meets an empty
    // list.
    if (_chapterList.isEmpty()) {
        _onPages({});
        co_return;
    }
    auto building = pagesAround(index);
    QList<TextPage> pages = co_await std::move(building);
    // Changed only after the layout succeeded, so a failed jump leaves the current chapter as it
    // was.
    _chapterIndex = index;
    if (_onPages)
        _onPages(std::move(pages));
}

QCoro::Task<> NovelReader::gotoChapter(NovelChapter chapter)
{
    const qsizetype index = _chapterList.indexOf(chapter);
    if (index < 0 && !_chapterList.isEmpty())
        throw AppException(QStringLiteral("不存在的小说章节"));
    auto jumping = jump(int(index));
    co_await std::move(jumping);
}

QCoro::Task<> NovelReader::gotoBegin()
{
    auto jumping = jump(0);
    co_await std::move(jumping);
}

QCoro::Task<> NovelReader::gotoEnd()
{
    auto jumping = jump(int(_chapterList.size()) - 1);
    co_await std::move(jumping);
}

QCoro::Task<QList<TextPage>> NovelReader::getPrevPages(TextPage page)
{
    QList<TextPage> result;
    int chapter = page.chapterIndex;
    int index = page.pageIndex;
    for (int step = 0; step < 2; ++step) {
        if (index == 0) {
            if (chapter == 0)
                break;
            --chapter;
            auto laying = ensurePages(chapter);
            co_await std::move(laying);
            // One past the last page, because the decrement below is shared with the case inside a
            // chapter.
            index = int(_chapterList.at(chapter).pages->size());
        }
        --index;
        result.append(_chapterList.at(chapter).pages->at(index));
    }
    co_return result;
}

QCoro::Task<QList<TextPage>> NovelReader::getNextPages(TextPage page)
{
    QList<TextPage> result;
    int chapter = page.chapterIndex;
    int index = page.pageIndex;
    // The page count of the page's own chapter decides when to cross over, so it must be laid out
    // first.
    auto layingOwn = ensurePages(chapter);
    co_await std::move(layingOwn);
    for (int step = 0; step < 5; ++step) {
        if (index + 1 < _chapterList.at(chapter).pages->size()) {
            ++index;
        } else {
            // From page 1 of a three-page chapter the result is page 2, then pages from the next
            // chapter on. At the end of the book the list is shorter, or empty.
            if (chapter + 1 >= _chapterList.size())
                break;
            ++chapter;
            auto laying = ensurePages(chapter);
            co_await std::move(laying);
            index = 0;
        }
        result.append(_chapterList.at(chapter).pages->at(index));
    }
    co_return result;
}

bool NovelReader::isLastPage(const TextPage &page) const
{
    if (page.chapterIndex != _chapterList.size() - 1)
        return false;
    const auto &pages = _chapterList.at(page.chapterIndex).pages;
    // False as well while the last chapter has not been laid out.
    return pages && page.pageIndex == pages->size() - 1;
}

int NovelReader::getChapterPageCount(const TextPage &page) const
{
    if (page.chapterIndex < 0 || page.chapterIndex >= _chapterList.size())
        return 0;
    const auto &pages = _chapterList.at(page.chapterIndex).pages;
    // 0 also stands for a chapter that is not laid out yet.
    return pages ? int(pages->size()) : 0;
}

std::optional<NovelChapter> NovelReader::getCurrentChapter() const
{
    if (_chapterList.isEmpty())
        return std::nullopt;
    return _chapterList.at(_chapterIndex);
}
