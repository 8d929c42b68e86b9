#pragma once

#include "desktop/page/race/hall/vm/spelling_hall_view_vm.h"
#include "widget/page/base_state.h"

class HallEmptyView;
class ListPager;
class QGridLayout;
class QLabel;
class QScrollArea;

// The hall: the open rooms as cards in as many columns as fit, the next page while they do not fill
// the view and as the list reaches its end; a tap joins by the hall's rules.
class SpellingHallView : public StateOf<SpellingHallViewVm>
{
    Q_OBJECT

public:
    explicit SpellingHallView(QWidget *parent = nullptr);
    ~SpellingHallView() override;

    // The hall page came into view: page 1 again.
    void becameVisible();

    // The cards shown, in order; each one's texts joined by spaces.
    QList<QWidget *> cards() const { return _cards; }
    QString cardText(int index) const;
    QLabel *emptyLabel() const;
    HallEmptyView *emptyView() const { return _empty; }
    QScrollArea *list() const { return _scroll; }
    ListPager *pager() const { return _pager; }

protected:
    BaseViewModel *createVM() override { return new SpellingHallViewVm; }
    void initState() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutCards();
    QWidget *buildRoomItem(const SpellingRoomDto &room);

    QScrollArea *_scroll = nullptr;
    ListPager *_pager = nullptr;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
    HallEmptyView *_empty = nullptr;
    QList<QWidget *> _cards;
    QStringList _cardTexts;
    int _columns = 0;
};
