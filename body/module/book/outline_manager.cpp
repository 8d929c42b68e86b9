/*
 * Passes reads straight to the DAO and turns changes into lists of document attributes for the
 * sync manager, whose task is awaited before the result goes back. Creating fills in every
 * attribute itself, while an edit carries just the values it was given. Deleting one outline goes
 * through the batch path.
 */
#include "module/book/outline_manager.h"

#include "module/book/attr_values.h"
#include "module/book/owner_refusal.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/content_element_cleaning.h"
#include "module/write/sync/doc_book_outline.h"
#include "tool/time/app_clock.h"
#include "util/global_slate.h"

namespace {

// Shared by creating and editing, so clearing a title later stores the placeholder too.
QString titleOrUnnamed(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("未命名大纲") : title;
}

} // namespace

// The clock is kept as a plain pointer, so one passed in must outlive the manager.
OutlineManager::OutlineManager(const AppClock *clock)
    : _clock(clock ? clock : AppClock::system())
{ }

std::optional<BookOutlinePo> OutlineManager::getBookOutlinePo(std::int64_t outlineId) const
{
    return outlineDao().getBookOutlinePo(outlineId);
}

QList<OldOutlineVo> OutlineManager::listOutlineVo(
    std::int64_t bookId, std::optional<std::int64_t> type, int mode) const
{
    return outlineDao().listOutlineVo(bookId, type, mode);
}

std::optional<OutlineDetailVo> OutlineManager::getOutlineDetail(std::int64_t outlineId) const
{
    return outlineDao().getOutlineDetail(outlineId);
}

QCoro::Task<DocumentSpecialClient> OutlineManager::createNewOutline(
    std::int64_t bookId, std::int64_t type, QString title, QString content, std::int64_t wordCount)
{
    // The book can still vanish while the creation is awaited; the catch below covers that case.
    requireLiveBook(bookId);
    const std::int64_t largest = outlineDao().getEndSortByBookId(bookId);
    // Sort values grow in steps of 100: a largest of 250 gives 350. Anything below 100 gives 100,
    // so 40 does not become 140.
    const std::int64_t sort = largest < 100 ? 100 : largest + 100;
    // Read once, so the created and updated times of a new outline are equal.
    const std::int64_t now = _clock->nowMs();
    QList<DocumentAttrPtr> attrs {
        attr_values::of(DocBookOutline::markBookId(), bookId),
        attr_values::of(DocBookOutline::markBindId(), 0),
        attr_values::of(DocBookOutline::markType(), type),
        attr_values::of(DocBookOutline::markSort(), sort),
        attr_values::of(DocBookOutline::markTitle(), titleOrUnnamed(title)),
        attr_values::of(DocBookOutline::markContent(), content),
        attr_values::of(DocBookOutline::markWordCount(), wordCount),
        attr_values::of(DocBookOutline::markCreatedAt(), now),
        attr_values::of(DocBookOutline::markUpdatedAt(), now),
    };
    auto creating = syncManager().createDocument(std::move(attrs), EmergencyLevel::important);
    DocumentSpecialClient record;
    try {
        record = co_await std::move(creating);
    } catch (const ArgumentError &error) {
        // Does not return, so the co_return below is reached only with a created record.
        raiseOwnerRefusal(error);
    }
    co_return record;
}

QCoro::Task<DocumentSpecialClient> OutlineManager::modifyOutline(
    DocumentClient record, bool normalUrgency, OutlineEdit edit)
{
    QList<DocumentAttrPtr> attrs;
    if (edit.type)
        attrs.append(attr_values::of(DocBookOutline::markType(), *edit.type));
    // An absent title leaves the stored one alone; a present but empty one becomes the
    // placeholder.
    if (edit.title)
        attrs.append(attr_values::of(DocBookOutline::markTitle(), titleOrUnnamed(*edit.title)));
    if (edit.content) {
        // The flag matters only together with content; text from elsewhere is written unchanged.
        if (edit.fromEditor)
            attrs.append(std::make_shared<OutlineContentElementCleaning>(
                DocBookOutline::markContent(), QVariant(*edit.content)));
        else
            attrs.append(attr_values::of(DocBookOutline::markContent(), *edit.content));
    }
    if (edit.wordCount)
        attrs.append(attr_values::of(DocBookOutline::markWordCount(), *edit.wordCount));
    // The clock is not consulted here: the update time moves only when the caller supplies one.
    if (edit.updatedAt)
        attrs.append(attr_values::of(DocBookOutline::markUpdatedAt(), *edit.updatedAt));
    // An empty level stands for the default. The explicit optional is needed because nullopt and
    // an EmergencyLevel have no common type for the conditional.
    const std::optional<EmergencyLevel> level
        = normalUrgency ? std::nullopt : std::optional<EmergencyLevel>(EmergencyLevel::writer);
    auto modifying = syncManager().modifyDocument(std::move(record), std::move(attrs), level);
    DocumentSpecialClient result = co_await std::move(modifying);
    co_return result;
}

QCoro::Task<> OutlineManager::deleteOutline(std::int64_t outlineId)
{
    auto deleting = deleteOutlines({outlineId});
    co_await std::move(deleting);
}

QCoro::Task<> OutlineManager::deleteOutlines(QList<std::int64_t> outlineIds)
{
    auto deleting = syncManager().deleteDocuments(std::move(outlineIds));
    co_await std::move(deleting);
}

OutlineManager &outlineManager()
{
    static GlobalSlate::Lazy<OutlineManager> manager("outlineManager()");
    return manager.get();
}
