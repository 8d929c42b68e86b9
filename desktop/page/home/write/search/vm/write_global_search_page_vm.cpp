#include "write_global_search_page_vm.h"

#include "module/book/chapter_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/color/colors.h"
#include "util/novel/writes.h"

#include <QPointer>

namespace {

const QString chapterGone = QStringLiteral("章节不存在或已被删除");
const QString chapterChanged = QStringLiteral("章节内容已在别处修改，已重新搜索，请再次替换");

enum class Written { stored, gone, changed };

// Writes the text as the chapter's content; nothing is written when the chapter is gone or in the
// trash, or when `base` is given and the stored text is no longer it (a change from another device
// since the search: the replacement was made on an older text).
QCoro::Task<Written> writeContent(
    const AppClock *clock, std::int64_t chapterId, QString content, std::optional<QString> base)
{
    const std::int64_t now = clock->nowMs();
    if (!chapterManager().getChapter(chapterId))
        co_return Written::gone;
    auto asking = syncManager().getDocumentClient(chapterId);
    const std::optional<DocumentClient> record = co_await std::move(asking);
    if (!record)
        co_return Written::gone;
    // Read after the record: a save landing after this read makes the record stale, and the engine
    // refuses the write.
    const std::optional<BookChapterPo> stored = chapterManager().getChapter(chapterId);
    if (!stored)
        co_return Written::gone;
    if (base && stored->content != *base)
        co_return Written::changed;
    ChapterEdit edit;
    edit.wordCount = Writes::wordCount(content);
    edit.content = std::move(content);
    edit.updatedAt = now;
    edit.normalUrgency = true;
    auto modifying = chapterManager().modifyChapter(*record, std::move(edit));
    co_await std::move(modifying);
    co_return Written::stored;
}

} // namespace

// One replacement's text waiting to be written.
struct WriteGlobalSearchPageVm::Write
{
    ChapterSearchHit hit;
    QString text;
};

// The replacements of the page, written one after another: a later write of a chapter would be
// refused against the record an earlier one replaced. A waiting text of a chapter is replaced by a
// newer one (each write carries the whole text). Outlives the page, so that what the author replaced
// is written even when the page closes first.
struct WriteGlobalSearchPageVm::WriteQueue
{
    const AppClock *clock = nullptr;
    QList<Write> pending;
    bool running = false;
    // The newest text asked for each chapter that is waiting or being written.
    QHash<std::int64_t, QString> asked;
};

WriteGlobalSearchPageVm::WriteGlobalSearchPageVm(
    WriteGlobalSearchData data, Scheduler &scheduler, const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _data(data)
    , _clock(clock ? clock : AppClock::system())
    , _results(new GlobalSearchHitModel(this))
    , _highlightPrefix(highlightPrefixOf(themes::colorPrimary().rgba()))
    , _throttle(std::make_unique<ThrottleTrailing<QString>>(
          throttleWindow, [this](const QString &keyword, bool) { onSearchChange(keyword); }, scheduler))
    , _writes(std::make_shared<WriteQueue>())
{
    _writes->clock = _clock;
}

WriteGlobalSearchPageVm::~WriteGlobalSearchPageVm() = default;

QString WriteGlobalSearchPageVm::highlightPrefixOf(quint32 rgba)
{
    return QStringLiteral("#{color:") + Colors::color2HexStr(rgba, true) + QStringLiteral("}");
}

QString WriteGlobalSearchPageVm::emptyText() const
{
    return _keyword.isEmpty() ? QStringLiteral("立刻开始搜索之旅吧~") : QStringLiteral("没有搜索结果");
}

QString WriteGlobalSearchPageVm::counterText() const
{
    if (_findState.count == 0)
        return QStringLiteral("0");
    return QString::number(_findState.current) + QLatin1Char('/') + QString::number(_findState.count);
}

void WriteGlobalSearchPageVm::initState()
{
    BaseViewModel::initState();
    onTapChange(_scope);
}

void WriteGlobalSearchPageVm::dispose()
{
    closeSearch();
    // Nothing typed after this reaches a search.
    _throttle.reset();
    BaseViewModel::dispose();
}

void WriteGlobalSearchPageVm::inputKeyword(const QString &text)
{
    if (_throttle)
        _throttle->inputValue(text);
}

void WriteGlobalSearchPageVm::onSearchChange(const QString &keyword)
{
    _keyword = keyword;
    emit keywordChanged();
    searchKeyword(keyword);
}

void WriteGlobalSearchPageVm::searchKeyword(const QString &keyword)
{
    emit scrollToTopRequested();
    if (_scope == bookScope)
        searchInBook(keyword);
    else
        searchInVolume(keyword);
}

void WriteGlobalSearchPageVm::searchInBook(const QString &keyword)
{
    closeSearch();
    startSearch(chapterManager().searchByBookId(_data.bookId, keyword, _highlightPrefix));
}

void WriteGlobalSearchPageVm::searchInVolume(const QString &keyword)
{
    closeSearch();
    startSearch(chapterManager().searchByVolumeId(_data.bookId, _data.volumeId, keyword, _highlightPrefix));
}

void WriteGlobalSearchPageVm::startSearch(std::unique_ptr<ChapterSearchStream> stream)
{
    _stream = std::move(stream);
    _streamShown = false;
    connect(_stream.get(), &ChapterSearchStream::pageDelivered, this, &WriteGlobalSearchPageVm::onPage);
    connect(_stream.get(), &ChapterSearchStream::finished, this, &WriteGlobalSearchPageVm::searchFinished);
}

void WriteGlobalSearchPageVm::closeSearch()
{
    if (!_stream)
        return;
    // Let go first, so that its end is not taken for the end of the next search.
    disconnect(_stream.get(), nullptr, this, nullptr);
    _stream->close();
    _stream.reset();
}

void WriteGlobalSearchPageVm::onPage(const QList<ChapterSearchVo> &page)
{
    QList<ChapterSearchHit> hits;
    hits.reserve(page.size());
    for (const ChapterSearchVo &vo : page)
        hits.append(std::make_shared<ChapterSearchVo>(vo));
    if (_streamShown) {
        _results->append(hits);
        return;
    }
    // The first page replaces the old hits and opens its first hit.
    _streamShown = true;
    _results->reset(hits);
    selectVisit(hits.isEmpty() ? nullptr : hits.first());
}

void WriteGlobalSearchPageVm::onTapChange(int scope)
{
    closeSearch();
    _results->reset({});
    selectVisit(nullptr);
    _scope = scope == bookScope ? bookScope : volumeScope;
    emit scopeChanged();
    if (!_keyword.isEmpty())
        searchKeyword(_keyword);
}

void WriteGlobalSearchPageVm::selectVisit(const ChapterSearchHit &hit)
{
    if (hit && !hit->editedContent && !hit->content) {
        // The text is read when the hit is first opened: the list holds no chapter's text.
        const std::optional<BookChapterPo> stored = chapterManager().getChapter(hit->chapterId);
        if (!stored) {
            handleError(chapterGone);
            _results->remove(hit);
            selectVisit(nullptr);
            return;
        }
        hit->content = stored->content;
    }
    _selected = hit;
    _openedContent = hit ? hit->editedContent.value_or(hit->content.value_or(QString())) : QString();
    _results->setSelected(hit);
    emit selectionChanged();
}

void WriteGlobalSearchPageVm::tapHit(int row)
{
    if (const ChapterSearchHit hit = _results->at(row))
        selectVisit(hit);
}

void WriteGlobalSearchPageVm::onSearchInfo(
    bool hasPrev, bool hasNext, int current, int count, bool canUndo, bool canReplace, bool canReplaceAll)
{
    _findState = FindState {hasPrev, hasNext, current, count, canUndo, canReplace, canReplaceAll};
    emit findStateChanged();
}

void WriteGlobalSearchPageVm::onContentChange(const QString &content)
{
    if (!_selected)
        return;
    const ChapterSearchHit hit = _selected;
    const QString current
        = _writes->asked.value(hit->chapterId, hit->editedContent.value_or(hit->content.value_or(QString())));
    if (content == current)
        return;
    _writes->asked.insert(hit->chapterId, content);
    bool queued = false;
    for (Write &waiting : _writes->pending) {
        if (waiting.hit->chapterId == hit->chapterId) {
            waiting = Write {hit, content};
            queued = true;
        }
    }
    if (!queued)
        _writes->pending.append(Write {hit, content});
    if (!_writes->running)
        detachLogged(drain(_writes, QPointer<WriteGlobalSearchPageVm>(this)),
            QStringLiteral("WriteGlobalSearchPageVm.onContentChange"));
}

bool WriteGlobalSearchPageVm::isWriting() const
{
    return _writes->running || !_writes->pending.isEmpty();
}

QCoro::Task<void> WriteGlobalSearchPageVm::drain(
    std::shared_ptr<WriteQueue> writes, QPointer<WriteGlobalSearchPageVm> self)
{
    writes->running = true;
    while (!writes->pending.isEmpty()) {
        const Write write = writes->pending.takeFirst();
        const std::int64_t chapterId = write.hit->chapterId;
        std::optional<Written> outcome; // none after a failure
        QString failure;
        try {
            // The text the replacement was made on: what the search found, or what this page wrote.
            const QString base = write.hit->editedContent.value_or(write.hit->content.value_or(QString()));
            auto writing = writeContent(writes->clock, chapterId, write.text, base);
            outcome = co_await std::move(writing);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        const bool newest = writes->asked.value(chapterId) == write.text;
        if (newest)
            writes->asked.remove(chapterId);
        if (outcome == Written::stored) {
            if (self)
                self->written(write.hit, write.text);
            else
                write.hit->editedContent = write.text;
            continue;
        }
        if (outcome)
            failure = outcome == Written::changed ? chapterChanged : chapterGone;
        CommonLog::logError(QStringLiteral("全文搜索替换未写入章节 %1：%2").arg(chapterId).arg(failure));
        if (outcome == Written::changed) {
            // Later replacements of the chapter were made on the same older text.
            writes->asked.remove(chapterId);
            writes->pending.removeIf(
                [chapterId](const Write &waiting) { return waiting.hit->chapterId == chapterId; });
        }
        if (self)
            self->writeFailed(write.hit, failure, outcome ? int(*outcome) : -1);
        else
            Toasts::showFail(failure);
    }
    writes->running = false;
}

void WriteGlobalSearchPageVm::written(const ChapterSearchHit &hit, const QString &text)
{
    hit->editedContent = text;
    _results->refresh(hit);
}

void WriteGlobalSearchPageVm::writeFailed(const ChapterSearchHit &hit, const QString &message, int outcome)
{
    handleError(message);
    if (outcome == int(Written::changed)) {
        // The hits show the older text: the newest one is searched.
        searchKeyword(_keyword);
        return;
    }
    if (outcome != int(Written::gone))
        return;
    // The chapter left the book (here or on another device): its hit goes, and so does its text.
    _writes->asked.remove(hit->chapterId);
    _results->remove(hit);
    if (_selected == hit)
        selectVisit(nullptr);
}

QCoro::Task<void> WriteGlobalSearchPageVm::updateChapterContent(std::int64_t chapterId, QString content)
{
    auto writing = writeContent(_clock, chapterId, std::move(content), std::nullopt);
    const Written outcome = co_await std::move(writing);
    if (outcome != Written::stored)
        throw AppException(chapterGone);
}
