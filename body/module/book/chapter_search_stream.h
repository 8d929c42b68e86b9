#pragma once

#include "data/database/writer/chapter_dao.h"
#include "entity/vo/chapter_search_vo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// One chapter search delivered page by page: each turn of the event loop fetches 51 matching
// chapters, delivers the first 50 and continues after the 50th, so a search over a large book never
// holds the UI thread for long. Closing the stream (or destroying it) stops the search before its
// next delivery (also from within the handler of a page); a failure ends it with the pages delivered
// so far.
class ChapterSearchStream : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;

    struct Query
    {
        QString keyword;
        std::int64_t bookId = 0;
        // A volume-wide search when set.
        std::optional<std::int64_t> volumeId;
        // Put before each highlighted keyword in the snippet; "#" follows it.
        QString highlightPrefix;
    };

    // Starts on the next turn of the event loop, reading through `dao` at every page.
    ChapterSearchStream(Query query, std::function<ChapterDao()> dao, QObject *parent = nullptr);

    void close();
    bool isClosed() const { return _closed; }
    // True once the last page went out, the search failed or it was closed.
    bool isFinished() const { return _finished; }

    // A keyword found in any case. One without letters that have case (Chinese, digits, signs) is
    // found by the exact search, which is several times faster.
    struct Keyword
    {
        QString text;
        Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
        // The text as stored (UTF-8); taken from `text` when empty.
        QByteArray utf8;

        static Keyword of(const QString &text);
        qsizetype in(const QString &content, qsizetype from = 0) const
        {
            return content.indexOf(text, from, sensitivity);
        }
    };

    // The hit as the search shows it: occurrences, the highlighted excerpt without markup and, for
    // a book-wide search, the volume's name.
    static ChapterSearchVo toSearchVo(const ChapterSearchRow &row, const Query &query);
    // The keyword (literal, any case) with up to 12 characters of its line on each side: where the
    // first occurrence is, the longest stretch of at most 12 characters before it, then the last
    // occurrence that stretch reaches, then at most 12 characters after that one.
    static QString excerpt(const QString &content, const Keyword &keyword);
    struct Found
    {
        std::int64_t hits = 0;
        // What the excerpt is made from (excerptOf): for an exact keyword the few stored bytes it can
        // reach, decoded only when the snippet is asked for; for one in any case the excerpt.
        ChapterSearchVo::Kept kept;
    };
    // The occurrences of the keyword in a stored (UTF-8) text and what its excerpt needs; `first` is
    // where an exact keyword first stands in it when known.
    static Found find(QByteArrayView content, const Keyword &keyword, qsizetype first = -1);
    static QString excerptOf(const ChapterSearchVo::Kept &kept, const Keyword &keyword);

signals:
    void pageDelivered(const QList<ChapterSearchVo> &page);
    // The search ended: last page delivered, failed or closed.
    void finished();

private:
    void step();
    void finish();

    // The snippet of a hit's excerpt: the keyword highlighted, style markup removed.
    static std::shared_ptr<const ChapterSearchVo::SnippetMaker> snippetMaker(
        const Query &query, const Keyword &keyword);
    static ChapterSearchVo toSearchVo(const ChapterSearchRow &row, const Query &query, Found found,
        std::shared_ptr<const ChapterSearchVo::SnippetMaker> maker);

    Query _query;
    Keyword _keyword;
    std::shared_ptr<const ChapterSearchVo::SnippetMaker> _snippets;
    std::function<ChapterDao()> _dao;
    std::optional<ChapterSearchCursor> _after;
    bool _closed = false;
    bool _finished = false;
};
