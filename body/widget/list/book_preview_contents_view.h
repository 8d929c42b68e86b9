#pragma once

#include "entity/vo/contents_preview_vo.h"

#include <QAbstractScrollArea>
#include <QCoroTask>
#include <QList>

#include <functional>

// The book preview's table of contents: the chapters under sticky volume headers, the chapter being
// read in the primary colour with a check mark. Rows are painted, so long books stay quick. When
// the preview moves to another chapter the list jumps to put it second from the top; a click runs
// the select action and then marks that chapter without jumping.
class BookPreviewContentsView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    using SelectAction = std::function<QCoro::Task<>(ContentsPreviewVo entry)>;

    static constexpr int headerHeight = 48;
    static constexpr int rowHeight = 57;
    static constexpr int sideMargin = 16;
    static constexpr int maxPanelHeight = 520;

    BookPreviewContentsView(qreal panelWidth, SelectAction onSelect, QWidget *parent = nullptr);

    // The entries the preview loaded, in order.
    void setContents(QList<ContentsPreviewVo> contents);
    const QList<ContentsPreviewVo> &contents() const { return _contents; }
    // The chapter being read (0: none). A chapter other than the one last treated as current moves
    // the list to it.
    void setChapterId(qint64 chapterId);
    qint64 currentChapterId() const { return _current; }

    // The entry at the top of the scrolled list, and the geometry of entries (viewport coordinates,
    // the row without its header).
    int firstVisibleIndex() const;
    QRect rowRect(int index) const;
    int indexAt(QPoint position) const;
    // The panel's height for a screen of the given height.
    static int panelHeight(qreal screenHeight);

    QSize sizeHint() const override;

signals:
    void selected(qint64 chapterId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();
    void jumpTo(int index);
    int entryAtOffset(int offset) const;
    // Top of the sticky header in the viewport and the entry that opens its volume (-1: none).
    int stickyHeaderTop(int *group) const;
    void paintHeader(QPainter &painter, const QRect &box, const QString &volume) const;
    QCoro::Task<> select(ContentsPreviewVo entry);

    qreal _panelWidth;
    SelectAction _onSelect;
    QList<ContentsPreviewVo> _contents;
    // Top of each entry (its header included) in content coordinates, and the total height.
    QList<int> _tops;
    int _total = 0;
    qint64 _current = 0;
    int _pressed = -1;
};
