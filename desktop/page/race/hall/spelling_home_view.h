#pragma once

#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "widget/page/base_state.h"

class HallEmptyView;
class MarqueeLabel;
class QLabel;
class QPushButton;
class QStackedWidget;
class SpellingHallView;
class SpellingInRoomView;

// The race tab of the home frame: the announcement strip, the hall or the card of the room the
// account sits in, and the side panel with the 灵石 balance and the race menu; a reason in their
// place while the race cannot be used.
class SpellingHomeView : public StateOf<SpellingHomeViewVm>
{
    Q_OBJECT

public:
    explicit SpellingHomeView(QWidget *parent = nullptr);
    ~SpellingHomeView() override;

    // Whether the home frame shows this tab; each time it shows, the status is checked again.
    void setTabVisible(bool visible);

    // The menu entry of the text ("创建房间", "刷新列表", ...), or none.
    QPushButton *menu(const QString &text) const;
    QWidget *sidePanel() const { return _side; }
    QLabel *statusLabel() const;
    HallEmptyView *statusView() const { return _status; }
    QLabel *balanceLabel() const { return _balance; }
    QWidget *marqueeStrip() const { return _marquee; }
    MarqueeLabel *marqueeText() const { return _marqueeText; }
    SpellingHallView *hallView() const { return _hall; }
    SpellingInRoomView *inRoomView() const { return _inRoom; }
    // The page shown while the race is usable: 0 the in-room card, 1 the hall; -1 otherwise.
    int shownPage() const;

protected:
    BaseViewModel *createVM() override { return new SpellingHomeViewVm; }
    void initState() override;

private:
    void refresh();
    void adaptPage();
    void buildPages();
    QWidget *buildMain();
    QPushButton *addMenu(
        const QString &text, const QString &icon, bool highlighted, std::function<void()> onTap);
    void openWhenNotInRoom(const std::function<void()> &open);
    void showTextDialog(const TextDialog &dialog);

    QWidget *_marquee = nullptr;
    QWidget *_marqueeDivider = nullptr;
    MarqueeLabel *_marqueeText = nullptr;
    QStackedWidget *_center = nullptr;
    HallEmptyView *_status = nullptr;
    QStackedWidget *_pages = nullptr;
    SpellingInRoomView *_inRoom = nullptr;
    SpellingHallView *_hall = nullptr;
    QWidget *_side = nullptr;
    QLabel *_balance = nullptr;
    QList<QPushButton *> _menus;
    bool _tabVisible = true;
};
