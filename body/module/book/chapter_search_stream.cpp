#include "module/book/chapter_search_stream.h"

#include "data/database/sqlite/sqlite_text_search.h"
#include "module/editor/editor_markup.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"
#include "util/utf8_text.h"
#include "util/values.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <bitset>

ChapterSearchStream::ChapterSearchStream(Query query, std::function<ChapterDao()> dao, QObject *parent)
    : QObject(parent)
    , _query(std::move(query))
    , _keyword(Keyword::of(_query.keyword))
    , _snippets(snippetMaker(_query, _keyword))
    , _dao(std::move(dao))
{
    QTimer::singleShot(0, this, &ChapterSearchStream::step);
}

void ChapterSearchStream::close()
{
    _closed = true;
    finish();
}

void ChapterSearchStream::finish()
{
    if (_finished)
        return;
    _finished = true;
    emit finished();
}

void ChapterSearchStream::step()
{
    if (_closed || _finished)
        return;
    if (_query.keyword.isEmpty()) {
        const QPointer<ChapterSearchStream> alive(this);
        emit pageDelivered({});
        if (alive)
            finish();
        return;
    }
    QList<ChapterSearchVo> page;
    page.reserve(pageSize);
    bool more = false;
    try {
        // Each hit's text is read once, while the search has it: the keyword is counted and excerpted
        // there. The search reads about one row beyond the page; that row only tells there is more.
        QHash<std::int64_t, Found> read;
        std::optional<ChapterSearchCursor> last;
        _dao().searchChapterPage(
            _query.keyword, _query.bookId, _query.volumeId, _after, pageSize + 1,
            [this, &read](std::int64_t id, QByteArrayView text, qsizetype first) {
                read.insert(id, find(text, _keyword, first));
            },
            [this, &read, &page, &more, &last](const ChapterSearchRow &row) {
                if (page.size() == pageSize) {
                    more = true;
                    return;
                }
                page.append(toSearchVo(row, _query, read.take(row.chapterId), _snippets));
                last = ChapterSearchCursor {row.volumeSort, row.sort, row.chapterId};
            });
        if (more)
            _after = last;
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("章节搜索失败：%1").arg(QString::fromUtf8(error.what())));
        finish();
        return;
    }
    if (_closed)
        return;
    // The consumer may close the stream, or destroy it, while it takes the page.
    const QPointer<ChapterSearchStream> alive(this);
    emit pageDelivered(page);
    if (!alive)
        return;
    if (more && !_closed)
        QTimer::singleShot(0, this, &ChapterSearchStream::step);
    else
        finish();
}

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

constexpr qsizetype excerptReach = 12;

} // namespace

ChapterSearchStream::Keyword ChapterSearchStream::Keyword::of(const QString &text)
{
    // Characters that another character folds to (all of them in the basic plane: no character
    // outside it folds into it).
    static const std::bitset<0x10000> foldedTo = [] {
        std::bitset<0x10000> targets;
        for (char32_t code = 0; code < 0x10000; ++code) {
            const QChar c {char16_t(code)};
            if (!c.isSurrogate() && c.toCaseFolded() != c)
                targets.set(c.toCaseFolded().unicode());
        }
        return targets;
    }();
    const bool caseless = std::all_of(text.begin(), text.end(),
        [](QChar c) { return !c.isSurrogate() && c.toCaseFolded() == c && !foldedTo.test(c.unicode()); });
    return Keyword {text, caseless ? Qt::CaseSensitive : Qt::CaseInsensitive, text.toUtf8()};
}

QString ChapterSearchStream::excerpt(const QString &content, const Keyword &keyword)
{
    const qsizetype length = keyword.text.size();
    const qsizetype first = keyword.in(content);
    if (first < 0 || length == 0)
        return {};
    qsizetype from = first;
    while (from > 0 && first - from < excerptReach && !isLineBreak(content.at(from - 1)))
        --from;
    // The stretch before may run on to a later occurrence, as long as it stays within the line.
    qsizetype at = first;
    for (qsizetype next = keyword.in(content, at + 1); next >= 0 && next - from <= excerptReach;
         next = keyword.in(content, next + 1)) {
        bool sameLine = true;
        for (qsizetype i = at; i < next && sameLine; ++i)
            sameLine = !isLineBreak(content.at(i));
        if (!sameLine)
            break;
        at = next;
    }
    qsizetype to = at + length;
    while (to < content.size() && to - (at + length) < excerptReach && !isLineBreak(content.at(to)))
        ++to;
    return content.mid(from, to - from);
}

namespace {

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

ChapterSearchStream::Found ChapterSearchStream::find(
    QByteArrayView content, const Keyword &keyword, qsizetype first)
{
    Found found;
    if (keyword.text.isEmpty())
        return found;
    if (keyword.sensitivity == Qt::CaseInsensitive) {
        const QString text = utf8_text::decode(content);
        for (qsizetype at = keyword.in(text); at >= 0; at = keyword.in(text, at + keyword.text.size()))
            ++found.hits;
        found.kept = excerpt(text, keyword);
        return found;
    }
    // An exact keyword is counted in the stored bytes (UTF-8 matches only at character starts), and
    // only the stretch the excerpt can reach is kept, to be decoded if the snippet is asked for: the
    // 12 units before the first occurrence take at most 4 bytes each; its end lies within 24 units
    // and one keyword of that occurrence, at most 3 bytes a unit besides the keyword's own bytes.
    const QByteArray needle = keyword.utf8.isEmpty() ? keyword.text.toUtf8() : keyword.utf8;
    if (first < 0)
        first = findText(content, needle);
    if (first < 0)
        return found;
    for (qsizetype at = first; at >= 0; at = findText(content, needle, at + needle.size()))
        ++found.hits;
    qsizetype from = std::max<qsizetype>(0, first - 4 * (excerptReach + 1));
    while (from < first && isUtf8Continuation(content[from]))
        ++from;
    qsizetype to = std::min(content.size(), first + needle.size() + 3 * 2 * excerptReach + 4);
    while (to < content.size() && to > first && isUtf8Continuation(content[to]))
        --to;
    found.kept = content.sliced(from, to - from).toByteArray();
    return found;
}

QString ChapterSearchStream::excerptOf(const ChapterSearchVo::Kept &kept, const Keyword &keyword)
{
    if (const auto *made = std::get_if<QString>(&kept))
        return *made;
    return excerpt(utf8_text::decode(std::get<QByteArray>(kept)), keyword);
}

std::shared_ptr<const ChapterSearchVo::SnippetMaker> ChapterSearchStream::snippetMaker(
    const Query &query, const Keyword &keyword)
{
    const QString highlighted
        = query.highlightPrefix + Values::retrenchString(query.keyword) + QStringLiteral("#");
    return std::make_shared<const ChapterSearchVo::SnippetMaker>(
        [keyword, word = query.keyword, highlighted](const ChapterSearchVo::Kept &kept) {
            QString shown = excerptOf(kept, keyword);
            shown.replace(word, highlighted);
            return editorCleanContent(shown);
        });
}

ChapterSearchVo ChapterSearchStream::toSearchVo(const ChapterSearchRow &row, const Query &query)
{
    const Keyword keyword = Keyword::of(query.keyword);
    return toSearchVo(row, query, find(row.content, keyword), snippetMaker(query, keyword));
}

ChapterSearchVo ChapterSearchStream::toSearchVo(const ChapterSearchRow &row, const Query &query, Found found,
    std::shared_ptr<const ChapterSearchVo::SnippetMaker> maker)
{
    ChapterSearchVo vo;
    vo.chapterId = row.chapterId;
    vo.title = row.title;
    vo.hits = found.hits;
    vo.setSnippet(std::move(found.kept), std::move(maker));
    // A chapter without a volume row has no volume name to show, not an empty one.
    if (!query.volumeId && row.volumeName)
        vo.volumeName = *row.volumeName;
    return vo;
}
