/*
 * Picks the ids to search from the session the editor holds, or returns nullopt. The session is
 * held through a QPointer, because it may be destroyed during the wait for its save.
 */
#include "write_global_search_opening.h"

#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "tool/toast/toasts.h"

QCoro::Task<std::optional<WriteGlobalSearchData>> WriteGlobalSearchOpening::prepare(
    QPointer<WriterModel> model)
{
    // A null model gives a null session, which fails both casts and ends at the second message.
    ArticleSession *session = model ? model->sessionOpt() : nullptr;
    if (qobject_cast<OutlineSession *>(session)) {
        Toasts::showInfo(QStringLiteral("该功能不适用于大纲编辑"));
        co_return std::nullopt;
    }
    QPointer<ChapterSession> chapter(qobject_cast<ChapterSession *>(session));
    if (!chapter) {
        Toasts::showInfo(QStringLiteral("编辑器未打开章节或大纲"));
        co_return std::nullopt;
    }
    auto saving = chapter->waitingSave();
    co_await std::move(saving);
    // The chapter went away during the wait: ends without a message.
    if (!chapter)
        co_return std::nullopt;
    co_return WriteGlobalSearchData {chapter->param().bookId, chapter->param().volumeId};
}
