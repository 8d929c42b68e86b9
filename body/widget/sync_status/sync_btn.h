#pragma once

#include "model/sync_status/sync_action_view_vm.h"
#include "util/hook_bag.h"
#include "widget/page/base_state.h"

#include <QColor>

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

    // What the button leads to; the program fills it where it is assembled.
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("SyncBtn::Hooks")
        { }

        // Opens the sign-in window.
        Required<void()> gotoLogin {this, "gotoLogin"};
    };
    static Hooks &hooks();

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
