#pragma once

#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

using ChapterRowPtr = std::shared_ptr<ContentsChapterSortVo>;

// The chosen chapters of the batch dialog, kept by id so that a choice survives reloads. A reload
// drops the chapters that are no longer live (deleted elsewhere while the dialog is open).
class ChapterBatchSelection
{
public:
    // How a box shows: nothing chosen, some, all, or a volume without chapters.
    enum class Mark { none, partial, full, emptyVolume };

    // Ids to choose when the list is first built with rows: a volume's id chooses all its
    // chapters, a chapter's id that chapter.
    void setInitialIds(QList<std::int64_t> ids) { _initialIds = std::move(ids); }

    // The rows of a reload (volume rows owning their chapter rows, and root chapter rows) and every
    // live chapter of the book.
    void onReload(const QList<ContentsVoPtr> &rows, const QList<ChapterRowPtr> &chapters);

    bool contains(std::int64_t chapterId) const { return _chosen.contains(chapterId); }
    void toggleChapter(std::int64_t chapterId);
    Mark volumeMark(const ContentsVolumeSortVo &volume) const;
    // All chosen: all off; else all on. False for a volume without chapters (nothing changes).
    bool toggleVolume(const ContentsVolumeSortVo &volume);
    // The title switch: none, partial or full over the whole book.
    Mark allMark() const;
    // Clears when everything is chosen, else chooses every chapter.
    void toggleAll();

    int count() const { return int(_chosen.size()); }
    int total() const { return int(_chapters.size()); }
    std::int64_t chosenWords() const;
    // "共<N>章", or "已选<k>/<N>章" with something chosen.
    QString countText() const;
    // "共<words>字" over the chosen chapters, or empty with nothing chosen.
    QString wordsText() const;

    // The chosen chapters in contents order (one volume by sort, root chapters first, volumes by
    // their sort): every batch action works on this list.
    QList<ChapterRowPtr> getSelectList() const;

private:
    static QList<std::int64_t> chapterIdsOf(const ContentsVolumeSortVo &volume);

    QList<std::int64_t> _initialIds;
    QList<ChapterRowPtr> _chapters;
    QSet<std::int64_t> _chosen;
};
