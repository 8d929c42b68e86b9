#pragma once

#include "entity/vo/contents_vo.h"

#include <QList>
#include <QString>

// One step of a drag in the contents tree: the lifted row at displayed index p meets the target row
// at index q. The decision depends only on the kinds of the two rows and the direction.
namespace contents_drop {

enum class Lifted { Volume, Chapter, Other };

enum class Target {
    ChapterInVolume,
    TopChapter,
    TopAddRow,
    VolumeAddRow,
    ExpandedVolume,
    CollapsedVolume,
};

enum class Decision {
    Refused,
    // Only the position changes.
    Moved,
    // The chapter joins the target volume, just before its add row.
    IntoVolumeBeforeAdd,
    // The chapter (the volume's last) leaves the volume at its bottom.
    OutOfVolumeLast,
    // The chapter joins the expanded target volume as its first chapter.
    IntoVolumeFirst,
    // The chapter (the volume's first) leaves the volume at its top.
    OutOfVolumeFirst,
    // Both chapters are in the same volume: the volume's own list moves too.
    WithinVolume,
};

// The decision of the drop table. For a lifted chapter: `liftedInVolume` tells that it belongs to a
// volume, `sameVolume` that it belongs to the volume of the target (the target chapter's volume, the
// add row's volume or the target volume). A chapter changes its volume only by crossing that volume's
// header or add row; steps that skip rows and would break that are refused.
Decision decide(
    Lifted lifted, Target target, int p, int q, bool sameVolume = false, bool liftedInVolume = false);

QString decisionName(Decision decision);

// The arguments of decide() for two rows of the displayed list.
struct Step
{
    Lifted lifted = Lifted::Other;
    Target target = Target::TopAddRow;
    bool sameVolume = false;
    bool liftedInVolume = false;
};

// Whether the row at p can be lifted at all (a chapter, or a collapsed volume).
bool canLift(const QList<ContentsVoPtr> &rows, int p);

// The step from p to q; false when either is out of range, p equals q or the row at p cannot be
// lifted (an add row, an expanded volume).
bool classify(const QList<ContentsVoPtr> &rows, int p, int q, Step &step);

// Decides and performs one step on the displayed list (volume lists and parents included); answers
// whether the row moved.
bool apply(QList<ContentsVoPtr> &rows, int p, int q);

} // namespace contents_drop
