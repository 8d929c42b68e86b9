#include "chapters_conflict_dialog_vm.h"

#include "module/book/attr_values.h"
#include "module/book/chapter_manager.h"
#include "module/editor/editor_markup.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/times.h"
#include "util/app_exception.h"

#include <QPointer>

namespace {

QString formatTime(std::int64_t ms)
{
    return Times::formatDatetime(Times::from(ms));
}

// The other side's value of the attribute, or none when the conflict does not carry it.
std::optional<QVariant> valueOf(const DocumentSpecialClient &other, const AttrMarkPtr &mark)
{
    for (const DocumentAttrPtr &attr : other.attrs) {
        if (attr->mark()->mask() == mark->mask())
            return attr->value();
    }
    return std::nullopt;
}

} // namespace

ChaptersConflictDialogVm::ChaptersConflictDialogVm(std::int64_t chapterId, QObject *parent)
    : SimpleViewModel(false, parent)
    , _chapterId(chapterId)
{ }

void ChaptersConflictDialogVm::initState()
{
    SimpleViewModel::initState();
    QPointer<ChaptersConflictDialogVm> self(this);
    // Every notice about the chapter counts, deletions from another device included (they keep the
    // change counter, which a watch on the counter would miss).
    auto reload = [self] {
        if (self)
            self->refresh();
    };
    _unwatch = syncManager().watchDocStatus([reload](const QList<DocumentClient> &, bool) { reload(); },
        reload, QList<std::int64_t> {_chapterId});
    refresh();
}

void ChaptersConflictDialogVm::dispose()
{
    _unwatch.unwatch();
    SimpleViewModel::dispose();
}

void ChaptersConflictDialogVm::refresh()
{
    // The settling writes the chapter itself; what it leaves is read when it is done.
    if (_resolving)
        return;
    detachLogged(load(), QStringLiteral("ChaptersConflictDialogVm.refresh"));
}

QCoro::Task<> ChaptersConflictDialogVm::load()
{
    const int generation = ++_generation;
    QPointer<ChaptersConflictDialogVm> self(this);
    const std::int64_t id = _chapterId;
    std::optional<BookChapterPo> row = chapterManager().getChapterIgnoreTrashed(id);
    if (!row) {
        back();
        co_return;
    }
    std::optional<DocumentSpecialClient> other;
    std::exception_ptr error;
    try {
        auto asking = syncManager().getConflictData(id);
        other = co_await std::move(asking);
    } catch (...) {
        error = std::current_exception();
    }
    // A newer load, a settling or a closed dialog drops this one.
    if (!self || generation != self->_generation || self->_resolving)
        co_return;
    if (error) {
        // A chapter deleted meanwhile (on this or another device) closes without a message.
        if (!chapterManager().getChapterIgnoreTrashed(id)) {
            self->back();
            co_return;
        }
        self->handleError(errorText(error));
        co_return;
    }
    if (!other) {
        self->back();
        co_return;
    }
    self->_row = row;
    self->_other = other;
    self->_localTitle = row->title;
    self->_localContent = editorCleanContent(row->content);
    self->_localTime = formatTime(row->updatedAt);
    const std::optional<QVariant> title = valueOf(*other, DocBookChapter::markTitle());
    const std::optional<QVariant> content = valueOf(*other, DocBookChapter::markContent());
    const std::optional<QVariant> updatedAt = valueOf(*other, DocBookChapter::markUpdatedAt());
    self->_cloudTitle = title ? title->toString() : self->_localTitle;
    self->_cloudContent = content ? editorCleanContent(content->toString()) : self->_localContent;
    self->_cloudTime = updatedAt ? formatTime(updatedAt->toLongLong()) : self->_localTime;
    emit self->refreshed();
    self->setState();
}

QCoro::Task<bool> ChaptersConflictDialogVm::resolveConflict(bool keepLocal)
{
    if (!loaded() || _resolving)
        co_return false;
    QPointer<ChaptersConflictDialogVm> self(this);
    _resolving = true;
    auto job = [other = *_other, keepLocal, local = _localContent, cloud = _cloudContent] {
        return settle(other, keepLocal, local, cloud);
    };
    auto waitingFor = waiting(std::move(job));
    const bool settled = co_await std::move(waitingFor);
    if (!self)
        co_return settled;
    self->_resolving = false;
    if (!settled) {
        // The stored state may have moved on (a history version was kept): read both sides again.
        self->refresh();
        co_return false;
    }
    self->_other.reset();
    self->back(true);
    co_return true;
}

QCoro::Task<DocumentSpecialClient> ChaptersConflictDialogVm::settle(
    DocumentSpecialClient other, bool keepLocal, QString localContent, QString cloudContent)
{
    const std::optional<BookChapterPo> row = chapterManager().getChapterIgnoreTrashed(other.id);
    if (!row)
        throw AppException(QStringLiteral("章节不存在或已被删除"));
    if (localContent != cloudContent) {
        const QString discarded = keepLocal ? cloudContent : localContent;
        const AttrMarkPtr historyMark = DocBookChapter::markHistory();
        qsizetype cloudHistory = -1;
        for (qsizetype i = 0; i < other.attrs.size(); ++i) {
            if (other.attrs[i]->mark()->mask() == historyMark->mask())
                cloudHistory = i;
        }
        if (!keepLocal && cloudHistory >= 0) {
            // The other side's history wins with its text: the local text goes into a copy of it,
            // stored by the settling itself.
            const FileValue source = other.attrs[cloudHistory]->value().value<FileValue>();
            auto copying = chapterManager().copyHistoryWithVersion(source, discarded);
            const FileValue written = co_await std::move(copying);
            other.attrs[cloudHistory] = attr_values::of(historyMark, written);
        } else {
            // This device's history stays: the discarded text is stored in it before settling.
            auto writing = chapterManager().writeHistoryVersion(row->history, discarded, true);
            const std::optional<FileValue> written = co_await std::move(writing);
            if (written) {
                auto storing = chapterManager().storeChapterHistory(DocumentClient(other), *written);
                const DocumentSpecialClient stored = co_await std::move(storing);
                other.changed = stored.changed;
            }
        }
    }
    auto resolving = syncManager().resolveConflict(other, keepLocal);
    DocumentSpecialClient resolved = co_await std::move(resolving);
    co_return resolved;
}
