#pragma once

#include "entity/vo/contents_preview_vo.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSizeF>

#include <functional>
#include <optional>

// Reads a book page by page as a reader would: each chapter's title and text laid out into pages of
// the page size with the page style; a chapter's text is fetched when it is first needed.
class NovelReader : public QObject
{
    Q_OBJECT

public:
    struct Style
    {
        qreal margin = 24;
        QFont title;
        qreal titleLineHeight = 2.0;
        QFont body;
        // The small texts: the chapter title above the page and the page number below.
        QFont small;
    };

    // One laid out line of a page.
    struct Line
    {
        QString text;
        bool title = false;
        qreal y = 0;
    };
    using Page = QList<Line>;

    NovelReader(QList<ReaderChapter> chapters, int startIndex, std::function<QString(qint64)> loader,
        Style style, QObject *parent = nullptr);

    const QList<ReaderChapter> &chapters() const { return _chapters; }
    void setPageSize(QSizeF size);
    QSizeF pageSize() const { return _size; }
    const Style &style() const { return _style; }

    std::optional<ReaderChapter> getCurrentChapter() const;
    int chapterIndex() const { return _chapter; }
    int pageIndex() const { return _page; }
    int pageCount(int chapter);
    // The current page's lines (none without chapters).
    Page currentPage();

    // Turning: over chapter ends; the first and last page of the current chapter.
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    // The chapter's first page; unknown ids do nothing.
    void gotoChapter(qint64 chapterId);

signals:
    void pageChanged();

private:
    const QList<Page> &pages(int chapter);
    QList<Page> layout(const ReaderChapter &chapter, const QString &text) const;

    QList<ReaderChapter> _chapters;
    std::function<QString(qint64)> _loader;
    Style _style;
    QSizeF _size {375, 640};
    int _chapter = 0;
    int _page = 0;
    QHash<int, QList<Page>> _pages;
};
