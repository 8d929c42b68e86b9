/*
 * Holds the choice as a set of chapter ids and works out marks, texts and the action list from it
 * and the chapters of the latest reload. onReload has to run first, as it supplies those chapters;
 * it also removes ids that are no longer live, which lets allMark compare sizes only. The volume
 * methods read the chapters from the row they are given.
 */
#include "chapter_batch_selection.h"

#include "util/novel/writes.h"

#include <QHash>

// A volume's rows are held by their base type, so the cast picks out the chapters and skips
// anything else.
QList<std::int64_t> ChapterBatchSelection::chapterIdsOf(const ContentsVolumeSortVo &volume)
{
    QList<std::int64_t> ids;
    for (const ContentsVoPtr &row : volume.chapters) {
        if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row.get()))
            ids.append(chapter->id);
    }
    return ids;
}

void ChapterBatchSelection::onReload(const QList<ContentsVoPtr> &rows, const QList<ChapterRowPtr> &chapters)
{
    _chapters = chapters;
    QSet<std::int64_t> live;
    for (const ChapterRowPtr &chapter : chapters)
        live.insert(chapter->id);
    _chosen.intersect(live);
    // The initial ids wait for a reload that has rows, so an empty first list does not use them
    // up.
    if (_initialIds.isEmpty() || rows.isEmpty())
        return;
    const QSet<std::int64_t> initial(_initialIds.begin(), _initialIds.end());
    for (const ContentsVoPtr &row : rows) {
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get())) {
            const QList<std::int64_t> ids = chapterIdsOf(*volume);
            // Volume and chapter ids are looked up in the same set. With 7 given and volume 7
            // holding chapters 1 and 2, both are chosen and the check of single chapters is
            // skipped.
            if (initial.contains(volume->id)) {
                for (const std::int64_t id : ids)
                    _chosen.insert(id);
                continue;
            }
            for (const std::int64_t id : ids) {
                if (initial.contains(id))
                    _chosen.insert(id);
            }
        } else if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row.get())) {
            if (initial.contains(chapter->id))
                _chosen.insert(chapter->id);
        }
    }
    // Applied once only; otherwise each reload would choose again what the user has switched off.
    _initialIds.clear();
}

void ChapterBatchSelection::toggleChapter(std::int64_t chapterId)
{
    // remove answers false when the id was not chosen, and then it is added.
    if (!_chosen.remove(chapterId))
        _chosen.insert(chapterId);
}

// For a volume of three chapters, none chosen gives none, two give partial and three give full.
ChapterBatchSelection::Mark ChapterBatchSelection::volumeMark(const ContentsVolumeSortVo &volume) const
{
    const QList<std::int64_t> ids = chapterIdsOf(volume);
    if (ids.isEmpty())
        return Mark::emptyVolume;
    qsizetype chosen = 0;
    for (const std::int64_t id : ids)
        chosen += _chosen.contains(id) ? 1 : 0;
    if (chosen == 0)
        return Mark::none;
    return chosen == ids.size() ? Mark::full : Mark::partial;
}

bool ChapterBatchSelection::toggleVolume(const ContentsVolumeSortVo &volume)
{
    const QList<std::int64_t> ids = chapterIdsOf(volume);
    if (ids.isEmpty())
        return false;
    // Decided before the loop, because each change inside it would alter the mark. A partly chosen
    // volume becomes fully chosen.
    const bool all = volumeMark(volume) == Mark::full;
    for (const std::int64_t id : ids) {
        if (all)
            _chosen.remove(id);
        else
            _chosen.insert(id);
    }
    return true;
}

// An empty book gives none, not full, because the empty choice is tested first.
ChapterBatchSelection::Mark ChapterBatchSelection::allMark() const
{
    if (_chosen.isEmpty())
        return Mark::none;
    return _chosen.size() == _chapters.size() ? Mark::full : Mark::partial;
}

void ChapterBatchSelection::toggleAll()
{
    if (allMark() == Mark::full) {
        _chosen.clear();
        return;
    }
    for (const ChapterRowPtr &chapter : std::as_const(_chapters))
        _chosen.insert(chapter->id);
}

std::int64_t ChapterBatchSelection::chosenWords() const
{
    std::int64_t words = 0;
    for (const ChapterRowPtr &chapter : _chapters) {
        if (_chosen.contains(chapter->id))
            words += chapter->wordCount;
    }
    return words;
}

QString ChapterBatchSelection::countText() const
{
    if (_chosen.isEmpty())
        return QStringLiteral("共%1章").arg(total());
    return QStringLiteral("已选%1/%2章").arg(count()).arg(total());
}

QString ChapterBatchSelection::wordsText() const
{
    if (_chosen.isEmpty())
        return QString();
    return QStringLiteral("共%1字").arg(Writes::humanWords(chosenWords()));
}

// The set has no order of its own, so the rows are gathered from _chapters and then sorted.
QList<ChapterRowPtr> ChapterBatchSelection::getSelectList() const
{
    QList<ChapterRowPtr> chosen;
    for (const ChapterRowPtr &chapter : _chapters) {
        if (_chosen.contains(chapter->id))
            chosen.append(chapter);
    }
    return Writes::sortChapter(chosen);
}
