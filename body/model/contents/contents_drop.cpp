/*
 * Carries out one step of a drag in the displayed contents list and keeps the volumes in line with
 * it. apply() has classify() turn two row indexes into a Step, hands that to decide(), which is a
 * pure table without access to the rows, and then performs the answer. Membership of a chapter is
 * held twice, in the volume's chapters list and in the chapter's parent pointer, so a chapter that
 * joins or leaves a volume has both changed before the displayed row moves. A refused step changes
 * nothing.
 */
#include "model/contents/contents_drop.h"

#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"

#include <algorithm>

namespace contents_drop {

namespace {

// The volume a target row belongs to or is: the chapter's parent, the add row's volume, the volume.
ContentsVolumeSortVo *volumeOfTarget(ContentsVo *row)
{
    if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(row))
        return volume;
    if (auto *chapter = dynamic_cast<ContentsChapterSortVo *>(row))
        return chapter->parent;
    if (auto *add = dynamic_cast<ContentsChapterAddVo *>(row))
        return add->volume;
    // Null stands for "no volume"; a top-level chapter or top-level add row gives the same answer
    // through its own null pointer.
    return nullptr;
}

} // namespace

// The indexes are compared only for direction. The move behind an accepted step leaves the lifted
// row exactly at q and shifts the rows between by one, so going down (p < q) it lands below the
// target and going up (q < p) above it. Each case follows from which side of a header or add row
// that is.
Decision decide(Lifted lifted, Target target, int p, int q, bool sameVolume, bool liftedInVolume)
{
    if (lifted == Lifted::Volume) {
        switch (target) {
        case Target::ChapterInVolume:
        case Target::TopAddRow:
            return Decision::Refused;
        case Target::TopChapter:
        case Target::CollapsedVolume:
            return Decision::Moved;
        case Target::VolumeAddRow:
            // Going up, the volume would land above the add row and so inside the other volume;
            // going down it lands below the add row, outside. From p = 6 to an add row at q = 4 is
            // refused, from p = 2 it is allowed.
            return q < p ? Decision::Refused : Decision::Moved;
        case Target::ExpandedVolume:
            // The mirror case: going down, the volume would land between the other volume's header
            // and its first row.
            return p < q ? Decision::Refused : Decision::Moved;
        }
        return Decision::Refused;
    }
    if (lifted != Lifted::Chapter)
        return Decision::Refused;
    // Steps that skip rows: a chapter changes its volume only by crossing that volume's header or
    // add row, so a target of another volume than its own is refused.
    switch (target) {
    case Target::TopAddRow:
        return Decision::Refused;
    case Target::VolumeAddRow:
        // Going up, the chapter ends above the add row and joins that volume, which it may do only
        // when it has none yet. Going down, it ends below the add row and leaves, which makes
        // sense only for its own volume.
        if (q < p)
            return liftedInVolume ? Decision::Refused : Decision::IntoVolumeBeforeAdd;
        return sameVolume ? Decision::OutOfVolumeLast : Decision::Refused;
    case Target::ExpandedVolume:
        // Going down past a header puts the chapter directly under it, as the first one; going up
        // past its own header puts it above the volume, at top level.
        if (p < q)
            return liftedInVolume ? Decision::Refused : Decision::IntoVolumeFirst;
        return sameVolume ? Decision::OutOfVolumeFirst : Decision::Refused;
    case Target::CollapsedVolume:
    case Target::TopChapter:
        // These targets lie outside an expanded volume, so a chapter with a parent would land here
        // with its membership unchanged.
        return liftedInVolume ? Decision::Refused : Decision::Moved;
    case Target::ChapterInVolume:
        return sameVolume ? Decision::WithinVolume : Decision::Refused;
    }
    return Decision::Refused;
}

QString decisionName(Decision decision)
{
    switch (decision) {
    case Decision::Refused:
        return QStringLiteral("refused");
    case Decision::Moved:
        return QStringLiteral("moved");
    case Decision::IntoVolumeBeforeAdd:
        return QStringLiteral("into volume before add");
    case Decision::OutOfVolumeLast:
        return QStringLiteral("out of volume last");
    case Decision::IntoVolumeFirst:
        return QStringLiteral("into volume first");
    case Decision::OutOfVolumeFirst:
        return QStringLiteral("out of volume first");
    case Decision::WithinVolume:
        return QStringLiteral("within volume");
    }
    return {};
}

bool canLift(const QList<ContentsVoPtr> &rows, int p)
{
    if (p < 0 || p >= rows.size())
        return false;
    // A step moves a single row, so an expanded volume would leave its chapter rows behind.
    if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(rows.at(p).get()))
        return !volume->expanded;
    return dynamic_cast<ContentsChapterSortVo *>(rows.at(p).get()) != nullptr;
}

// Fills the step from the row kinds and parent pointers. When the answer is false the step may
// already be partly written, so its content counts only after true.
bool classify(const QList<ContentsVoPtr> &rows, int p, int q, Step &step)
{
    if (p < 0 || q < 0 || p >= rows.size() || q >= rows.size() || p == q)
        return false;
    ContentsVo *liftedRow = rows.at(p).get();
    ContentsVo *targetRow = rows.at(q).get();
    ContentsVolumeSortVo *liftedParent = nullptr;
    if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(liftedRow)) {
        if (volume->expanded)
            return false;
        step.lifted = Lifted::Volume;
    } else if (auto *chapter = dynamic_cast<ContentsChapterSortVo *>(liftedRow)) {
        step.lifted = Lifted::Chapter;
        liftedParent = chapter->parent;
    } else {
        return false;
    }
    if (auto *volume = dynamic_cast<ContentsVolumeSortVo *>(targetRow)) {
        step.target = volume->expanded ? Target::ExpandedVolume : Target::CollapsedVolume;
    } else if (auto *chapter = dynamic_cast<ContentsChapterSortVo *>(targetRow)) {
        step.target = chapter->parent ? Target::ChapterInVolume : Target::TopChapter;
    } else if (auto *add = dynamic_cast<ContentsChapterAddVo *>(targetRow)) {
        step.target = add->volume ? Target::VolumeAddRow : Target::TopAddRow;
    } else {
        return false;
    }
    ContentsVolumeSortVo *targetVolume = volumeOfTarget(targetRow);
    step.liftedInVolume = liftedParent != nullptr;
    // The null check matters: two top-level rows both have a null volume and would otherwise count
    // as sharing one.
    step.sameVolume = liftedParent != nullptr && liftedParent == targetVolume;
    return true;
}

bool apply(QList<ContentsVoPtr> &rows, int p, int q)
{
    Step step;
    if (!classify(rows, p, q, step))
        return false;
    const Decision decision = decide(step.lifted, step.target, p, q, step.sameVolume, step.liftedInVolume);
    if (decision == Decision::Refused)
        return false;
    const ContentsVoPtr lifted = rows.at(p);
    // Null when a volume is lifted. That is harmless below, because a lifted volume only ever gets
    // Moved or Refused, and neither touches this pointer.
    auto *chapter = dynamic_cast<ContentsChapterSortVo *>(lifted.get());
    ContentsVolumeSortVo *volume = volumeOfTarget(rows.at(q).get());
    switch (decision) {
    case Decision::IntoVolumeBeforeAdd: {
        // Inserting at size - 1 keeps the list's last entry, the add row, at the end: with two
        // chapters and the add row the index is 2. An empty list has no such entry and takes index
        // 0.
        const int addAt = volume->chapters.isEmpty() ? 0 : volume->chapters.size() - 1;
        volume->chapters.insert(addAt, lifted);
        chapter->parent = volume;
        break;
    }
    case Decision::IntoVolumeFirst:
        volume->chapters.prepend(lifted);
        chapter->parent = volume;
        break;
    case Decision::OutOfVolumeLast:
    case Decision::OutOfVolumeFirst:
        volume->chapters.removeOne(lifted);
        chapter->parent = nullptr;
        break;
    case Decision::WithinVolume: {
        int volumeRow = -1;
        // Finds the header of the shared volume by walking up from the higher of the two rows,
        // since positions in the volume's list count from the row below it.
        for (int i = std::min(p, q); i >= 0; --i) {
            if (rows.at(i).get() == static_cast<ContentsVo *>(chapter->parent)) {
                volumeRow = i;
                break;
            }
        }
        if (volumeRow < 0)
            return false;
        // With the header at row 4, a move from row 5 to row 7 becomes 0 to 2 in the volume's
        // list. This relies on the displayed rows following the header in the order of that list.
        const int from = p - volumeRow - 1;
        const int to = q - volumeRow - 1;
        const int size = int(chapter->parent->chapters.size());
        // Checked before anything is changed, so a mismatch between the displayed rows and the
        // volume's list leaves both as they were.
        if (from < 0 || to < 0 || from >= size || to >= size)
            return false;
        chapter->parent->chapters.move(from, to);
        break;
    }
    case Decision::Moved:
    case Decision::Refused:
        break;
    }
    // Last, because the lookups above use p and q as positions before the move.
    rows.move(p, q);
    return true;
}

} // namespace contents_drop
