/*
 * Turns changes of element records into index entries and a name pattern per book. onElementName()
 * compares the element's stored names with the new ones, deletes and adds the difference, and
 * onElementDelete() drops all entries of the element; both then call buildPattern(), which reads
 * the book's entries afresh. The entries must be written before that call, or the pattern would
 * miss them. The resulting text has the form that ElementNameMatcher::namesOf() can take apart.
 */
#include "module/write/element/work/creation_supervisor.h"

#include "data/database/index/element_name_index.h"
#include "data/database/index/index_store.h"
#include "entity/sync/document/document_client.h"
#include "module/write/sync/writer_element_hooks.h"

#include <optional>

namespace {

const QString nameSeparator = QStringLiteral("，");
// Matches an element link as it stands in a text.
const QString linkPattern = QStringLiteral("«[^‼]+‼");

// A missing, null or non-numeric value gives none, so that it stays distinct from a real 0.
std::optional<qint64> integerOf(const ColumnMap &map, const QString &key)
{
    const QVariant found = map.value(key);
    if (!found.isValid() || found.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 value = found.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The name as a pattern that matches it literally: only the metacharacters are escaped, so the
// pattern stays readable.
QString escaped(const QString &name)
{
    static const QString meta = QStringLiteral("\\^$.|?*+()[]{}");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (meta.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

CreationSupervisor::CreationSupervisor(std::function<IndexStore &()> store)
    : _store(std::move(store))
{ }

IndexStore &CreationSupervisor::store() const
{
    return _store ? _store() : ElementNameIndex::indexes();
}

void CreationSupervisor::install()
{
    // Static because the installed hooks go on using it after this function returns.
    static CreationSupervisor supervisor;
    WriterElementHooks::install([](const DocumentClient &record, const QString &name,
                                    const ColumnMap &map) { supervisor.onElementName(record, name, map); },
        [](const DocumentClient &record) { supervisor.onElementDelete(record); });
}

QString CreationSupervisor::patternOf(const QStringList &namesLongestFirst)
{
    // The order matters because an alternation takes the first name that fits: with "ab" ahead of
    // "abc", "abc" would never be matched.
    QString pattern = linkPattern;
    for (const QString &name : namesLongestFirst)
        pattern += QLatin1Char('|') + escaped(name);
    return pattern;
}

void CreationSupervisor::onElementName(
    const DocumentClient &record, const QString &name, const ColumnMap &map)
{
    IndexStore &index = store();
    QStringList wanted = name.split(nameSeparator);
    std::optional<qint64> bid;
    std::optional<quint8> type;
    for (const EBook &entry : index.booksByEid(record.id)) {
        if (!bid) {
            bid = entry.bid;
            type = entry.type;
        }
        // What is left in the list afterwards is new. With 甲 and 乙 stored and "乙，丙" coming in, 甲
        // is deleted, 乙 is kept and 丙 is added.
        if (wanted.contains(entry.name))
            wanted.removeOne(entry.name);
        else
            index.write([&index, id = entry.id] { index.deleteBook(id); });
    }
    // An element without entries so far names its book only in the written columns.
    if (!bid)
        bid = integerOf(map, QStringLiteral("bookId"));
    if (!bid)
        return;
    if (!wanted.isEmpty()) {
        if (!type) {
            if (const std::optional<qint64> mapped = integerOf(map, QStringLiteral("type")))
                type = quint8(*mapped);
        }
        // Without a type the element had no entries either, so nothing was deleted above and the
        // stored pattern still holds.
        if (!type)
            return;
        QList<EBook> added;
        for (const QString &each : std::as_const(wanted))
            added.append(EBook::make(*bid, record.id, *type, each));
        index.write([&index, &added] { index.putBooks(added); });
    }
    buildPattern(*bid);
}

void CreationSupervisor::onElementDelete(const DocumentClient &record)
{
    IndexStore &index = store();
    // The entry is looked up before the deletion because it alone tells which book's pattern to
    // rebuild.
    const std::optional<EBook> found = index.firstByEid(record.id);
    if (!found)
        return;
    index.write([&index, &record] { index.deleteByEid(record.id); });
    buildPattern(found->bid);
}

void CreationSupervisor::buildPattern(qint64 bid)
{
    IndexStore &index = store();
    const QList<EBook> entries = index.booksByBid(bid);
    if (entries.isEmpty()) {
        index.write([&index, bid] { index.deletePattern(bid); });
        return;
    }
    QStringList names;
    // Nothing is sorted here: the longest-first order that patternOf() expects has to come from
    // booksByBid().
    for (const EBook &entry : entries)
        names.append(entry.name);
    EPattern pattern;
    pattern.bid = bid;
    pattern.pattern = patternOf(names);
    // The counter rises at each rebuild, even when the text stays the same: none becomes 1, 4
    // becomes 5.
    pattern.changed = index.patternCounter(bid).value_or(0) + 1;
    index.write([&index, &pattern] { index.putPattern(pattern); });
}
