#pragma once

#include "desktop/page/home/write/volumes/vm/chapter_batch_selection.h"

#include <QAbstractListModel>
#include <QSet>
#include <QVector>

#include <cstdint>

// The lines of the batch dialog's list: volume rows, the chapters of the open volumes under them,
// and the chapters at the book's root. A line is only a pointer into the reload's rows, so a book of
// thousands of chapters is listed without a widget per row, and a change of the choice repaints the
// lines in sight.
class ChapterBatchListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // Line::Kind as int.
        KindRole = Qt::UserRole + 1,
        IdRole,
        // Where the text starts, in pixels.
        IndentRole,
        // ChapterBatchSelection::Mark as int.
        MarkRole,
        // A volume shows its chapters.
        OpenRole,
    };
    enum class Kind { volume, chapter };

    explicit ChapterBatchListModel(const ChapterBatchSelection &selection, QObject *parent = nullptr);

    // The lines of the rows (volume rows owning their chapters, root chapters) with the open volumes.
    void setRows(const QList<ContentsVoPtr> &rows, const QSet<std::int64_t> &open);
    // The choice changed: the boxes are drawn again.
    void marksChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    Kind kindAt(int line) const { return _lines.at(line).kind; }
    std::int64_t idAt(int line) const;
    ChapterBatchSelection::Mark markAt(int line) const;
    QString textAt(int line) const;
    int indentAt(int line) const { return _lines.at(line).indent; }
    bool openAt(int line) const { return _lines.at(line).open; }

private:
    struct Line
    {
        const ContentsVolumeSortVo *volume = nullptr;
        const ContentsChapterSortVo *chapter = nullptr;
        Kind kind = Kind::chapter;
        int indent = 0;
        bool open = false;
    };

    const ChapterBatchSelection &_selection;
    // Holds the rows the lines point into.
    QList<ContentsVoPtr> _rows;
    QVector<Line> _lines;
};
