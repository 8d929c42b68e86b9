/*
 * Reads and writes the upload history text of a document, parsing it afresh on each call, as no
 * state is kept. makeChain rewrites the text so that a positive attribute bit stays only in the
 * newest step that carried it. getChange walks back from the newest step and ORs the masks it
 * passes, which relies on the steps standing in ascending sequence order.
 */
#include "entity/sync/document/doc_sync_util.h"

#include <QStringList>

namespace {

struct Step
{
    std::int64_t sequence;
    std::int64_t mask;
    QString text;
};

QList<Step> parse(const QString &chain)
{
    QList<Step> steps;
    const QStringList parts = chain.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // A part without a colon or with an unreadable number is skipped, so one bad step doesn't
        // lose the others.
        if (colon < 0)
            continue;
        bool sequenceOk = false;
        bool maskOk = false;
        const std::int64_t sequence = part.left(colon).trimmed().toLongLong(&sequenceOk);
        const std::int64_t mask = part.mid(colon + 1).trimmed().toLongLong(&maskOk);
        if (sequenceOk && maskOk)
            steps.append({sequence, mask, part});
    }
    return steps;
}

QString step(std::int64_t sequence, std::int64_t mask)
{
    return QString::number(sequence) + QLatin1Char(':') + QString::number(mask);
}

} // namespace

QString DocSyncUtil::makeNewChain(std::int64_t sequence)
{
    return step(sequence, -1);
}

QString DocSyncUtil::makeDeletedChain(std::int64_t sequence)
{
    return step(sequence, -2);
}

QString DocSyncUtil::makeChain(const QString &chain, std::int64_t sequence, std::int64_t change)
{
    if (chain.isEmpty())
        return makeNewChain(sequence);
    if (change == -2)
        return chain + QLatin1Char(',') + step(sequence, -2);
    QStringList out;
    for (const Step &old : parse(chain)) {
        if (old.mask == -1) {
            out << old.text;
            continue;
        }
        // Bits carried again leave the older step: "5:-1,7:3" with sequence 9 and change 1 becomes
        // "5:-1,7:2,9:1". A step left with no bits, or an old -2, fails the test below and is
        // dropped.
        const std::int64_t rest = old.mask & ~change;
        if (rest > 0)
            out << step(old.sequence, rest);
    }
    out << step(sequence, change);
    return out.join(QLatin1Char(','));
}

std::int64_t DocSyncUtil::getChange(const QString &chain, std::int64_t sequence)
{
    const QList<Step> steps = parse(chain);
    std::int64_t result = 0;
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (it->sequence <= sequence)
            break;
        // Has to come before the OR: -2 | 1 is -1, which would read as a creation.
        if (it->mask == -2)
            return -2;
        result |= it->mask;
    }
    return result;
}
