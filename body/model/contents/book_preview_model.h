#pragma once

#include "entity/vo/contents_preview_vo.h"
#include "page/base_model.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <cstdint>
#include <optional>

class AppClock;
class Scheduler;

// The chapters of a book for the preview page: the reader's chapters in book order (chapters outside
// any live volume first, under "无名卷"), the table of contents and the chapter to open first.
class BookPreviewModel : public BaseModel
{
    Q_OBJECT

public:
    // The loading state of the page lasts at least this long for a book with chapters.
    static constexpr std::chrono::milliseconds minimumLoading {300};
    static constexpr int pageMargin = 24;

    BookPreviewModel(std::int64_t bookId, std::optional<std::int64_t> openChapterId = std::nullopt,
        Scheduler *scheduler = nullptr, const AppClock *clock = nullptr, QObject *parent = nullptr);

    QCoro::Task<> loadContents();

    const QList<ContentsPreviewVo> &contents() const { return _contents; }
    const QList<ReaderChapter> &chapters() const { return _chapters; }
    // The reader's chapter to show first (0 when the chapter asked for is not in the book).
    int startIndex() const { return _startIndex; }
    // The text of a chapter as the reader shows it: without inline style markup; "加载章节内容失败"
    // when the chapter cannot be read.
    static QString chapterText(std::int64_t chapterId);

signals:
    void contentsLoaded();

private:
    std::int64_t _bookId;
    std::optional<std::int64_t> _openChapterId;
    Scheduler *_scheduler;
    const AppClock *_clock;
    QList<ContentsPreviewVo> _contents;
    QList<ReaderChapter> _chapters;
    int _startIndex = 0;
};
