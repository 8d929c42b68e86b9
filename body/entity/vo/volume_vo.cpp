/*
 * Copies a volume row with other chapters and keeps its formatted word total.
 */
#include "entity/vo/volume_vo.h"

#include "util/novel/writes.h"

std::shared_ptr<ContentsVolumeSortVo> ContentsVolumeSortVo::copyWith(QList<ContentsVoPtr> chapters) const
{
    // The chapter rows are shared, not cloned, and their `parent` stays as it was.
    auto copy = std::make_shared<ContentsVolumeSortVo>();
    copy->id = id;
    copy->name = name;
    copy->sort = sort;
    copy->expanded = expanded;
    copy->chapters = std::move(chapters);
    return copy;
}

const QString &ContentsVolumeVo::humanWords() const
{
    // Set `words` before the first call; a later total is not picked up.
    if (!_humanWords)
        _humanWords = Writes::humanWords(words);
    return *_humanWords;
}
