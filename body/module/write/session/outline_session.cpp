#include "module/write/session/outline_session.h"

#include "module/editor/editor_markup.h"
#include "module/editor/input_area_core.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/writer_model.h"
#include "util/app_exception.h"

#include <QPointer>

namespace {

const QString untitledOutline = QStringLiteral("未命名大纲");

QString outlineCannotSyncText()
{
    return QStringLiteral("当前大纲无法云同步下载来自其它端的内容，请务必备份当前大纲内容，再前往其它端的该大"
                          "纲详细信息界面最底部，找到"
                          "\"内容无法同步？\"了解详情。");
}

} // namespace

OutlineSession::OutlineSession(WriterModel *model, WriteOutlineParam param)
    : ArticleSession(model)
    , _param(param)
{ }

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
    QPointer<OutlineSession> self(this);
    auto asking = syncManager().getDocumentClient(_param.outlineId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!self)
        co_return;
    const std::optional<OutlineDetailVo> detail = model()->outlines().getOutlineDetail(_param.outlineId);
    if (!detail || !record)
        throw AppException(QStringLiteral("大纲不存在"));
    if (detail->bookId != _param.bookId)
        throw AppException(QStringLiteral("书籍ID不匹配"));
    _documentClient = *record;
    takeDetail(*detail);
    afterLoad(*detail, *record);
    startWatch();
    listenElementNames();
}

void OutlineSession::takeDetail(const OutlineDetailVo &detail)
{
    _param.outlineId = detail.id;
    const bool retyped = _type != detail.type;
    _type = detail.type;
    _title = detail.title;
    _content = detail.content;
    _wordCount = detail.wordCount;
    _createdAt = detail.createdAt;
    _updatedAt = detail.updatedAt;
    bindEditWords(_wordCount);
    if (retyped)
        emit typeChanged(_type);
}

void OutlineSession::afterLoad(const OutlineDetailVo &detail, const DocumentClient &record)
{
    _store = makeStore<OutlineStore>(detail.bookName, detail.title, model()->clock());
    checkRecord(record, outlineCannotSyncText());
}

InitData OutlineSession::makeInitData()
{
    InitData data;
    data.title = _title;
    data.content = _content;
    data.words = int(_wordCount);
    return data;
}

void OutlineSession::onArticleChange(const QString &title, const QString &content)
{
    if (!_store)
        return;
    if (title != _store->title())
        _store = _store->copyWith(title);
    if (!content.isEmpty())
        storeDraft(std::make_shared<OutlineStore>(*_store), content, QStringLiteral("大纲存稿失败，原因："));
}

QCoro::Task<void> OutlineSession::saveTask(ArticleSave save)
{
    QPointer<OutlineSession> self(this);
    WriterModel *model = this->model();
    if (save.title && *save.title == _title)
        save.title.reset();
    if (save.content && *save.content == _content)
        save.content.reset();
    if (save.words && *save.words == _wordCount)
        save.words.reset();
    if (!save.title && !save.content && !save.words)
        co_return;
    if (!_documentClient)
        throw AppException(QStringLiteral("大纲不存在"));
    const std::int64_t now = model->nowMs();
    OutlineManager::OutlineEdit edit;
    if (save.title)
        edit.title = save.title->isEmpty() ? untitledOutline : *save.title;
    edit.content = save.content;
    edit.fromEditor = true;
    edit.wordCount = save.words;
    edit.updatedAt = now;
    auto modifying = model->outlines().modifyOutline(*_documentClient, save.force, std::move(edit));
    const DocumentSpecialClient record = co_await std::move(modifying);
    if (!self)
        co_return;
    _documentClient = DocumentClient(record);
    if (save.title)
        _title = *save.title;
    if (save.content)
        _content = *save.content;
    if (save.words)
        _wordCount = *save.words;
    _updatedAt = now;
}

QCoro::Task<void> OutlineSession::reload(std::optional<DocumentClient> injectDoc)
{
    QPointer<OutlineSession> self(this);
    auto reading = recordOf(_param.outlineId, std::move(injectDoc));
    const std::optional<DocumentClient> record = co_await std::move(reading);
    if (!self)
        co_return;
    const std::optional<OutlineDetailVo> detail = model()->outlines().getOutlineDetail(_param.outlineId);
    if (!detail || !record) {
        if (isBound())
            articleVanished(_title.isEmpty() ? untitledOutline : _title);
        co_return;
    }
    if (detail->bookId != _param.bookId)
        throw AppException(QStringLiteral("书籍ID不匹配"));
    const QString unsaved = unsavedText();
    _documentClient = *record;
    takeDetail(*detail);
    initData = makeInitData();
    afterLoad(*detail, *record);
    if (InputAreaCore *input = inputOpt())
        input->setupContent(_title, _content, -1, false, false);
    if (!unsaved.isEmpty() && unsaved != _content)
        offerUnsaved(unsaved);
}

OutlineInfoVo OutlineSession::getOutlineInfo() const
{
    InputAreaCore *input = inputOpt();
    if (!input)
        throw AppException(QStringLiteral("无编辑区域"));
    OutlineInfoVo info;
    info.id = _param.outlineId;
    info.bookId = _param.bookId;
    info.title = input->getTitle().trimmed();
    if (info.title.isEmpty())
        info.title = untitledOutline;
    info.content = EditorMarkup::cleanContent(input->getSourceContent());
    info.wordCount = input->contentWords();
    info.type = _type;
    info.createdAt = _createdAt;
    info.updatedAt = _updatedAt;
    return info;
}
