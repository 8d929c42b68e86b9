/*
 * Loads one outline into an editing session and writes its edits back. Binding fetches the sync
 * record, then the stored outline, and only then starts watching. Both the first read and later
 * ones go through takeDetail, which refreshes type and store together, while saveTask strips a
 * save down to what changed before handing it to the outline manager.
 */
#include "module/write/session/outline_session.h"

#include "module/editor/editor_markup.h"
#include "module/editor/input_area_core.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/writer_model.h"
#include "util/app_exception.h"

#include <QPointer>

OutlineSession::OutlineSession(WriterModel *model, WriteOutlineParam param)
    : ArticleSession(model)
    , _param(param)
{ }

const ArticleTexts &OutlineSession::texts() const
{
    static const ArticleTexts outline {
        QStringLiteral("未命名大纲"),
        QStringLiteral("大纲不存在"),
        QStringLiteral("当前大纲无法云同步下载来自其它端的内容，请务必备份当前大纲内容，再前往其它端的该大"
                       "纲详细信息界面最底部，找到"
                       "\"内容无法同步？\"了解详情。"),
        QStringLiteral("大纲存稿失败，原因："),
        QStringLiteral("大纲编辑:"),
    };
    return outline;
}

QString OutlineSession::typeLabel(std::int64_t type)
{
    return type >= 1 && type <= 3 ? OutlineVo::typeName(type) : QStringLiteral("其它大纲");
}

QString OutlineSession::typeStr() const
{
    return typeLabel(_type);
}

QCoro::Task<void> OutlineSession::onBinding()
{
    // The session can be destroyed while the record is fetched, so no member is touched after the
    // wait until this is checked.
    QPointer<OutlineSession> self(this);
    auto asking = syncManager().getDocumentClient(_param.outlineId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!self)
        co_return;
    // The stored outline is read only when the record exists. Either one missing throws before a
    // watch or listener is set up.
    if (!record || !readStored(*record))
        throw AppException(texts().missing);
    checkRecord(*record);
    startWatch();
    listenElementNames();
}

bool OutlineSession::readStored(const DocumentClient &record)
{
    const std::optional<OutlineDetailVo> detail = model()->outlines().getOutlineDetail(_param.outlineId);
    if (detail)
        takeDetail(*detail, record);
    return detail.has_value();
}

void OutlineSession::takeDetail(const OutlineDetailVo &detail, const DocumentClient &record)
{
    takeArticle(detail, record);
    _param.outlineId = detail.id;
    // Compared before _type is overwritten, and told after the store is rebuilt, so a listener of
    // typeChanged reads the new type and the new store.
    const bool retyped = _type != detail.type;
    _type = detail.type;
    _store = makeStore<OutlineStore>(detail.bookName, detail.title, model()->clock());
    if (retyped)
        emit typeChanged(_type);
}

QCoro::Task<void> OutlineSession::saveTask(ArticleSave save)
{
    QPointer<OutlineSession> self(this);
    WriterModel *model = this->model();
    // An outline keeps no caret.
    save.cursor.reset();
    dropUnchanged(save);
    // With the caret gone, a save that carried nothing else ends here without touching the store.
    if (!save.hasValues())
        co_return;
    if (!documentClient())
        throw AppException(texts().missing);
    const std::int64_t now = model->nowMs();
    OutlineManager::OutlineEdit edit;
    // An emptied title is stored as 未命名大纲, while a title absent from the save stays unset in the
    // edit.
    if (save.title)
        edit.title = save.title->isEmpty() ? texts().untitled : *save.title;
    edit.content = save.content;
    edit.fromEditor = true;
    edit.wordCount = save.words;
    edit.updatedAt = now;
    auto modifying = model->outlines().modifyOutline(*documentClient(), save.force, std::move(edit));
    const DocumentSpecialClient record = co_await std::move(modifying);
    if (!self)
        co_return;
    // The time given here is the one written as updatedAt, so the session and the stored row agree
    // on when the save happened.
    takeSaved(DocumentClient(record), save, now);
}

OutlineInfoVo OutlineSession::getOutlineInfo() const
{
    OutlineInfoVo info = editedInfo<OutlineInfoVo>();
    // The input area's text may hold editor markup, which is removed before the outline is handed
    // out.
    info.content = EditorMarkup::cleanContent(info.content);
    info.type = _type;
    return info;
}
