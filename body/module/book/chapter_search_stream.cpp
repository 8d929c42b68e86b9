#include "module/book/chapter_search_stream.h"

#include "tool/log/common_log.h"
#include "util/app_exception.h"
#include "util/values.h"
#include "widget/editor/core/editor_markup.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

ChapterSearchStream::ChapterSearchStream(Query query, std::function<ChapterDao()> dao, QObject *parent)
    : QObject(parent)
    , _query(std::move(query))
    , _excerpt(excerptPattern(_query.keyword))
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
    bool more = false;
    try {
        QList<ChapterSearchRow> rows
            = _dao().searchChapterPage(_query.keyword, _query.bookId, _query.volumeId, _after, pageSize + 1);
        more = rows.size() > pageSize;
        if (more) {
            rows.resize(pageSize);
            const ChapterSearchRow &last = rows.last();
            _after = ChapterSearchCursor {last.volumeSort, last.sort, last.chapterId};
        }
        page.reserve(rows.size());
        for (const ChapterSearchRow &row : std::as_const(rows))
            page.append(toSearchVo(row, _query, _excerpt));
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

QRegularExpression ChapterSearchStream::excerptPattern(const QString &keyword)
{
    static const QString lineChar = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
    return QRegularExpression(
        QStringLiteral("%1{0,12}%2%1{0,12}").arg(lineChar, QRegularExpression::escape(keyword)),
        QRegularExpression::CaseInsensitiveOption);
}

ChapterSearchVo ChapterSearchStream::toSearchVo(const ChapterSearchRow &row, const Query &query)
{
    return toSearchVo(row, query, excerptPattern(query.keyword));
}

ChapterSearchVo ChapterSearchStream::toSearchVo(
    const ChapterSearchRow &row, const Query &query, const QRegularExpression &excerpt)
{
    ChapterSearchVo vo;
    vo.chapterId = row.chapterId;
    vo.title = row.title;
    vo.content = row.content;
    for (qsizetype at = row.content.indexOf(query.keyword, 0, Qt::CaseInsensitive); at >= 0;
         at = row.content.indexOf(query.keyword, at + query.keyword.size(), Qt::CaseInsensitive))
        ++vo.hits;
    const QRegularExpressionMatch match = excerpt.match(row.content);
    QString shown = match.hasMatch() ? match.captured(0) : QString();
    shown.replace(
        query.keyword, query.highlightPrefix + Values::retrenchString(query.keyword) + QStringLiteral("#"));
    vo.snippet = editorCleanContent(shown);
    // A chapter without a volume row has no volume name to show, not an empty one.
    if (!query.volumeId && row.volumeName)
        vo.volumeName = *row.volumeName;
    return vo;
}
