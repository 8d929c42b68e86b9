#pragma once

#include "menu_panel/menu_data.h"

#include <QWidget>

#include <functional>

class AppImage;
class AppMenuPanel;
class CustomMenuController;
class IconFont;
class MasterAvatar;
class QLabel;

// The account box: the avatar (with the membership badge for paid levels) and one line, the
// account's name or "单机模式·未登录". Stand-alone mode opens the sign-in flow; an account opens
// the pop-up of membership, 灵石, help and logout. Follows every account change.
class MasterInfo : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> signIn;
        std::function<void()> logout;
        // "灵石商城" (signed in) and "帮助中心".
        std::function<void()> shop;
        std::function<void()> help;
    };

    explicit MasterInfo(Actions actions, QWidget *parent = nullptr);
    ~MasterInfo() override;

    QString text() const;
    bool hasBadge() const { return _badge; }
    AppImage *avatar() const;
    IconFont *badge() const;
    // The rows of the pop-up for the current account.
    MenuData menuRows();
    void tap();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void placeAvatar();

    Actions _actions;
    QLabel *_name;
    AppMenuPanel *_menu = nullptr;
    CustomMenuController *_controller = nullptr;
    std::function<void()> _eventMasterInfo;
    MasterAvatar *_avatar;
    bool _badge = false;
};
