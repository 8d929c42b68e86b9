#pragma once

#include "desktop/page/home/write/search/vm/global_search_hit_model.h"
#include "desktop/page/home/write/search/vm/write_global_search_data.h"
#include "module/book/chapter_search_stream.h"
#include "module/editor/replace_text_state.h"
#include "page/base_view_model.h"
#include "tool/event/scheduler.h"
#include "tool/event/throttle.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

class AppClock;

// The whole-text search page: the keyword reaches the chapter search through a 100 ms throttle that
// delivers the newest text when its window ends; a newer keyword or scope closes the running search.
// Hits arrive page by page; the first page opens its first hit in the replace component, whose host
// this is: every replacement and undo there is written to the chapter through the chapter manager,
// one write after another, and the hit is then shown as outdated.
class WriteGlobalSearchPageVm
    : public BaseViewModel
    , public ReplaceTextHost
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds throttleWindow {100};
    enum Scope { volumeScope = 0, bookScope = 1 };

    // What the replace component reported last.
    struct FindState
    {
        bool hasPrev = false;
        bool hasNext = false;
        int current = 0;
        int count = 0;
        bool canUndo = false;
        bool canReplace = false;
        bool canReplaceAll = false;

        bool operator==(const FindState &) const = default;
    };

    explicit WriteGlobalSearchPageVm(WriteGlobalSearchData data, Scheduler &scheduler = Scheduler::system(),
        const AppClock *clock = nullptr, QObject *parent = nullptr);
    ~WriteGlobalSearchPageVm() override;

    std::int64_t bookId() const { return _data.bookId; }
    std::int64_t volumeId() const { return _data.volumeId; }
    GlobalSearchHitModel *results() const { return _results; }
    const ChapterSearchHit &selected() const { return _selected; }
    const QString &openedContent() const { return _openedContent; }
    const QString &keyword() const { return _keyword; }
    int scope() const { return _scope; }
    const FindState &findState() const { return _findState; }
    // "#{color:<primary colour with alpha, lower-case hex>}"; the search marks the keyword with it.
    const QString &highlightPrefix() const { return _highlightPrefix; }
    static QString highlightPrefixOf(quint32 rgba);

    // What the empty hit list says.
    QString emptyText() const;
    // "0" without highlights, else "<current>/<count>".
    QString counterText() const;

    // Opening: the first scope, with nothing searched.
    void initState() override;
    void dispose() override;

    // Every edit of the keyword field.
    void inputKeyword(const QString &text);
    // The throttle delivered a keyword.
    void onSearchChange(const QString &keyword);
    void searchKeyword(const QString &keyword);
    void searchInBook(const QString &keyword);
    void searchInVolume(const QString &keyword);
    // "本卷" (0) or "本书" (1).
    void onTapChange(int scope);
    void selectVisit(const ChapterSearchHit &hit);
    // A tap on a row of the hit list.
    void tapHit(int row);

    // ReplaceTextHost
    void onSearchInfo(bool hasPrev, bool hasNext, int current, int count, bool canUndo, bool canReplace,
        bool canReplaceAll) override;
    void onContentChange(const QString &content) override;

    // Writes the text as the chapter's content with its word count, at the default sync level.
    // Fails with "章节不存在或已被删除" when the chapter is gone or in the trash.
    QCoro::Task<void> updateChapterContent(std::int64_t chapterId, QString content);
    // True while replacements wait to be written or are being written.
    bool isWriting() const;

signals:
    void keywordChanged();
    void scopeChanged();
    // The selected hit (and the opened content) changed.
    void selectionChanged();
    void findStateChanged();
    // The hit list should show its top (a new search).
    void scrollToTopRequested();
    // The search of the current keyword delivered its last page.
    void searchFinished();

private:
    struct Write;
    struct WriteQueue;
    void startSearch(std::unique_ptr<ChapterSearchStream> stream);
    void onPage(const QList<ChapterSearchVo> &page);
    void closeSearch();
    static QCoro::Task<void> drain(
        std::shared_ptr<WriteQueue> writes, QPointer<WriteGlobalSearchPageVm> self);
    void written(const ChapterSearchHit &hit, const QString &text);
    // `outcome`: why nothing was written (the chapter gone, its text changed elsewhere; -1: a failure).
    void writeFailed(const ChapterSearchHit &hit, const QString &message, int outcome);

    WriteGlobalSearchData _data;
    const AppClock *_clock;
    GlobalSearchHitModel *_results;
    ChapterSearchHit _selected;
    QString _openedContent;
    QString _keyword;
    int _scope = volumeScope;
    FindState _findState;
    QString _highlightPrefix;
    std::unique_ptr<ChapterSearchStream> _stream;
    bool _streamShown = false;
    std::unique_ptr<ThrottleTrailing<QString>> _throttle;
    std::shared_ptr<WriteQueue> _writes;
};
