#pragma once

#include "module/book/reader/text_page.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

// Pages of a book for a page size: the chapter shown and its neighbours are laid out first, the
// others when the reader reaches them; a chapter's pages stay until the size changes.
class NovelReader : public QObject
{
    Q_OBJECT

public:
    // Loads a chapter's text (without markup).
    using Fill = std::function<QCoro::Task<QString>(NovelChapter chapter)>;
    using OnPages = std::function<void(QList<TextPage>)>;

    explicit NovelReader(PageStyle style = PageStyle::preview(), QObject *parent = nullptr);

    void setContents(QList<NovelChapter> chapters, Fill fill, int chapterIndex);
    void setSize(double width, double height);
    // The first pages: the last page of the chapter before, the current chapter, the first page of
    // the chapter after. Fails before the contents or the size are known.
    QCoro::Task<QList<TextPage>> getInitPages();
    // Jumps hand their page list to this handler (the page-turn view).
    void setOnPages(OnPages onPages) { _onPages = std::move(onPages); }
    QCoro::Task<> gotoChapter(NovelChapter chapter);
    QCoro::Task<> gotoBegin();
    QCoro::Task<> gotoEnd();
    // Up to 2 pages before the page (nearest first) and up to 5 after it, across chapters.
    QCoro::Task<QList<TextPage>> getPrevPages(TextPage page);
    QCoro::Task<QList<TextPage>> getNextPages(TextPage page);
    void onPageChange(const TextPage &page) { _chapterIndex = page.chapterIndex; }
    bool isLastPage(const TextPage &page) const;
    std::optional<NovelChapter> getCurrentChapter() const;

    int chapterIndex() const { return _chapterIndex; }
    const QList<NovelChapter> &chapters() const { return _chapterList; }
    const PageStyle &pageStyle() const { return _pageStyle; }
    int getChapterPageCount(const TextPage &page) const;

    // The pages of a chapter text for the style (no reader set on them).
    static QList<TextPage> buildTextPages(
        const PageStyle &style, int chapterIndex, const NovelChapter &chapter);

signals:
    void initPagesReady();

private:
    QCoro::Task<> preload();
    QCoro::Task<> ensurePages(int index);
    QCoro::Task<QList<TextPage>> pagesAround(int index);
    QCoro::Task<> jump(int index);

    int _chapterIndex = 0;
    PageStyle _pageStyle;
    bool _contentsSet = false;
    QList<NovelChapter> _chapterList;
    Fill _fillChapterContent;
    std::optional<QList<TextPage>> _initPages;
    bool _preparing = false;
    int _generation = 0; // a new size makes earlier preparations stale
    OnPages _onPages;
};
