#pragma once

#include "desktop/page/home/mine/vm/mine_view_vm.h"
#include "widget/page/base_state.h"

#include <QPointer>

#include <functional>

class OutlineBtn;
class QLabel;
class StableBtn;
class TextMore;

// The settings tab: at the left (332 wide, scrolling) the account header while there is no signed-in
// account, the cloud-space card for a signed-in account and the setting rows; at the right one panel
// at a time (the picture, the profile, account and security, personal settings, about).
class MineView : public StateOf<MineViewVm>
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 332;

    // `makeVm` makes the view model (the program's services when empty).
    explicit MineView(std::function<MineViewVm *()> makeVm = {}, QWidget *parent = nullptr);
    ~MineView() override;

    void rebuild() override;
    // Whether the home frame shows this tab: the cloud space follows the sync sequence only while it
    // shows, and the cache size is counted again each time it shows.
    void setTabVisible(bool visible);

    StableBtn *header() const { return _header; }
    QString headerTitle() const;
    QString headerSubtitle() const;
    // The header's button as it reads now ("登录&注册" or "重新登录").
    OutlineBtn *headerButton() const;
    StableBtn *cloudCard() const { return _card; }
    QString cloudText() const;
    // The bar's fill: ratio and colour.
    double cloudBarRatio() const;
    QColor cloudBarColor() const;
    // The row of that label; none when it is not shown.
    TextMore *row(const QString &label) const;
    QStringList rowLabels() const;
    // The panel the right pane shows now.
    QWidget *panel() const { return _panel; }
    MineRightView panelView() const { return _panelView; }

    // The panel of a view. The profile, account-security and about panels are not part of this
    // build yet: each shows its title until its page is plugged in here.
    static QWidget *buildPanel(MineRightView view);

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class CloudBar;

    void showPanel(MineRightView view);
    void updateVisible();

    std::function<MineViewVm *()> _makeVm;
    bool _tabVisible = true;
    bool _covered = false;
    bool _reportedVisible = false;
    StableBtn *_header = nullptr;
    QLabel *_headerTitle = nullptr;
    QLabel *_headerSubtitle = nullptr;
    OutlineBtn *_signIn = nullptr;
    OutlineBtn *_signInAgain = nullptr;
    StableBtn *_card = nullptr;
    QLabel *_cloudText = nullptr;
    CloudBar *_cloudBar = nullptr;
    QList<QLabel *> _cardLabels;
    QList<TextMore *> _rows;
    QWidget *_pane = nullptr;
    QPointer<QWidget> _panel;
    MineRightView _panelView = MineRightView::empty;
    bool _panelShown = false;
};
