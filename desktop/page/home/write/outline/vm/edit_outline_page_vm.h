#pragma once

#include "desktop/page/home/write/outline/vm/edit_outline_page_data.h"
#include "entity/sync/document/document_client.h"
#include "module/sync/manager/unwatch.h"
#include "page/base_view_model.h"
#include "tool/event/throttle.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class AppClock;
class AsyncMutex;
class OutlineManager;

// The outline editor: loads one outline (or starts a new one), saves title and content through their
// own 600 ms throttles that always deliver the last value of a burst, one save at a time, and reloads
// when the outline changes elsewhere. Closing delivers what is still pending.
class EditOutlinePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds throttleDelay {600};
    static constexpr std::chrono::seconds lockWait {10};

    EditOutlinePageVm(EditOutlinePageData data, OutlineManager &outlines,
        Scheduler &scheduler = Scheduler::system(), const AppClock *clock = nullptr,
        QObject *parent = nullptr);
    ~EditOutlinePageVm() override;

    // The name of a type on the editor's type label: any type but 1 to 3 is "其它大纲".
    static QString typeLabel(std::int64_t type);

    std::int64_t bookId() const { return _outline->bookId; }
    std::int64_t outlineId() const { return _outline->outlineId; }
    std::int64_t type() const { return _outline->type; }
    const QString &title() const { return _title; }
    const QString &content() const { return _content; }

    void initState() override;
    void ready() override;
    void refresh() override;
    void onTitleChange(const QString &title);
    void onContentChange(const QString &content);
    // Sets the type; an outline that exists saves it at once, a new one is created with it.
    void onTypeChange(std::int64_t type);
    // Deletes an outline that exists (no question asked); the page then leaves.
    QCoro::Task<> deleteOutline();
    void dispose() override;

signals:
    // The fields were (re)loaded from storage.
    void loaded();
    void typeChanged();
    // A save failed for another reason than a stale record; the page tells the author.
    void saveFailed(const QString &reason);

private:
    // What every save reads and answers, shared with saves that outlive the page.
    struct Outline
    {
        std::int64_t bookId = 0;
        std::int64_t outlineId = 0;
        std::int64_t type = -1;
        std::optional<DocumentClient> client;
        bool deleted = false;
        int saving = 0;
    };
    struct Save
    {
        std::optional<QString> title;
        std::optional<QString> content;
        std::optional<std::int64_t> type;
        // Made once more after a refusal as stale: a second refusal is reported.
        bool again = false;
    };

    QCoro::Task<> load();
    // One save under the lock; every input is taken before the first wait.
    QCoro::Task<> save(Save values);
    static QCoro::Task<> saveLocked(
        std::shared_ptr<Outline> outline, OutlineManager &outlines, const AppClock *clock, Save values);
    void afterSave(const std::exception_ptr &failure, const Save &values);

    OutlineManager &_outlineManager;
    const AppClock *_clock;
    std::shared_ptr<Outline> _outline;
    std::shared_ptr<AsyncMutex> _lock;
    QString _title;
    QString _content;
    ThrottleLatest<qint64> _throttleTitle;
    ThrottleLatest<qint64> _throttleContent;
    Unwatch _unwatch;
    int _loadGeneration = 0;
    bool _reloadAfterSave = false;
    // Typing refused against an outdated record, applied once more on the reloaded one.
    std::optional<Save> _unsaved;
    bool _disposed = false;
};
