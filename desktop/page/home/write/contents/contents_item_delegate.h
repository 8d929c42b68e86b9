#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>

class ContentsVo;

// Paints the rows of the contents tree: the hover, lifted and trailing parts all rows share, the
// leads of volume rows (VolumeItem) and chapter rows (ChapterItem), and the "新建章节" rows.
class ContentsItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 40;
    // Width of the button area at the right end of a hovered row.
    static constexpr int buttonWidth = 28;
    // Side of the icon each of those buttons shows.
    static constexpr int buttonGlyph = 16;
    static constexpr int rootIndent = 12;
    static constexpr int volumeIndent = 32;
    static constexpr int markWidth = 16;

    struct Look
    {
        bool showWords = true;
        // The offline guest (uid 0): every chapter shows as synced.
        bool guest = false;
        int hoveredRow = -1;
        int menuRow = -1;
        int liftedRow = -1;
    };

    // Where a row's lead is painted: the row, its font's metrics and the right end left for its text.
    struct RowArea
    {
        QRect rect;
        const QFontMetrics &metrics;
        int textRight = 0;
    };

    explicit ContentsItemDelegate(std::function<Look()> look, QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What a row shows at its right end when it is not hovered ("12章", "3,210", "/" or nothing).
    static QString trailingText(const ContentsVo *row, bool showWords);
    // `Unknown`: the row was listed before its document's state was read; it shows no mark.
    enum class SyncMark { Synced, Waiting, Conflict, Unknown };
    static SyncMark syncMark(std::int64_t change, std::int64_t conflict, bool known, bool guest);
    // The colour with its opacity scaled by `alpha`.
    static QColor withAlpha(QColor color, qreal alpha);

private:
    std::function<Look()> _look;
};
