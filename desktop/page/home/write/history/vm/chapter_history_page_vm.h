#pragma once

#include "entity/po/book_chapter_po.h"
#include "entity/sync/document/document_client.h"
#include "module/book/chapter_history.h"
#include "module/sync/manager/unwatch.h"
#include "page/base_view_model.h"
#include "util/text_diff.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class AppClock;
class ChapterManager;

// The stored versions of one chapter: the newest is selected after every load; a version can be
// compared with the chapter's text, put back in its place (the replaced text becomes a version) or
// the versions cleared. Reloads when the chapter's document changes, and asks to close when the
// chapter (or its document) is gone.
class ChapterHistoryPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    // Asks the author; true to go on. Without one the program's confirmation is shown.
    using Confirm = std::function<QCoro::Task<bool>(QString title, QString text)>;

    // The chapter goes through the given manager and clock (the program's when none).
    explicit ChapterHistoryPageVm(std::int64_t chapterId, ChapterManager *chapters = nullptr,
        const AppClock *clock = nullptr, QObject *parent = nullptr);
    ~ChapterHistoryPageVm() override;

    void setConfirm(Confirm confirm) { _confirm = std::move(confirm); }

    std::int64_t chapterId() const { return _chapterId; }
    // None until the first load has read the file.
    const std::optional<QList<ChapterHistory>> &versions() const { return _versions; }
    // The selected version's place in the list, -1 for none.
    int selectedIndex() const { return _selected; }
    const ChapterHistory *selected() const;
    // Tapping a version selects it; an unknown place or the selected one changes nothing.
    void select(int index);

    // The chapter's title, and its text without the editor's markup (empty before the load).
    QString currentTitle() const;
    QString currentContent() const;

    // The character diff from the selected version to the chapter's text, made off the UI thread;
    // empty without a selection.
    QCoro::Task<QList<TextDiffPart>> compareSelected() const;

    void ready() override;
    void refresh() override;
    void dispose() override;

    // Reads the chapter, its document and its versions; a load overtaken by a newer one is dropped.
    QCoro::Task<> load();
    // After confirmation the selected version becomes the chapter's text and the page closes with true.
    QCoro::Task<> cover();
    // After confirmation the versions are emptied and read again.
    QCoro::Task<> clear();

signals:
    void versionsChanged();
    void selectionChanged();
    // The page is to close with the result (true after an overwrite, none when the chapter is gone).
    void finished(const QVariant &result);

private:
    QCoro::Task<bool> ask(QString title, QString text);
    void finish(const QVariant &result);

    std::int64_t _chapterId;
    ChapterManager &_chapters;
    const AppClock *_clock;
    Confirm _confirm;
    std::optional<BookChapterPo> _chapter;
    std::optional<DocumentClient> _document;
    std::optional<QList<ChapterHistory>> _versions;
    int _selected = -1;
    Unwatch _unwatch;
    int _loadJob = 0;
    bool _finished = false;
};
