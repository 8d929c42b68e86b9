#pragma once

#include "model/sync_status/sync_action_view_vm.h"
#include "widget/page/base_state.h"

#include <QColor>

#include <functional>

class QPushButton;
class QVariantAnimation;
class SyncManager;

// The sync button: the turning cloud while the account can sync (a click starts a sync), the
// guest's icon (a click offers the login) or the offline icon (a click tells why), and nothing for a
// signed-in account before the push link has been reported.
class SyncBtn : public StateOf<SyncActionViewVm>
{
    Q_OBJECT

public:
    static constexpr int turnMs = 1000;

    // Opens the account dialogs; set by the program.
    static std::function<void()> &loginHook();

    SyncBtn(uint normalGlyph, QColor normalColor, uint errorGlyph, QColor errorColor, SyncManager &manager,
        QWidget *parent = nullptr);
    ~SyncBtn() override;

    QPushButton *button() const { return _button; }
    // The cloud's turn, 0 to 1.
    double turn() const { return _turn; }
    bool turning() const;

    void rebuild() override;

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onClicked();

    uint _normalGlyph;
    QColor _normalColor;
    uint _errorGlyph;
    QColor _errorColor;
    SyncManager &_manager;
    QPushButton *_button = nullptr;
    QVariantAnimation *_animation = nullptr;
    double _turn = 0;
};

// The sync button with the program's icons.
class AppSyncBtn : public SyncBtn
{
    Q_OBJECT

public:
    explicit AppSyncBtn(SyncManager &manager, QWidget *parent = nullptr);
};
