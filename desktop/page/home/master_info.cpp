/*
 * Shows the account held by Master and opens either the sign-in or the menu on a click. refresh()
 * copies name, level and picture into the widgets, once at construction and again on each
 * EventMasterInfo. The menu is driven through its controller: tap() shows it at a computed point,
 * and a chosen row hides it before running its action. What the rows lead to comes mostly from the
 * Actions callbacks, which may be left empty.
 */
#include "master_info.h"

#include "desktop/page/home/master_avatar.h"
#include "entity/po/account_po.h"
#include "entity/vip_type.h"
#include "module/account/master.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/time/times.h"
#include "widget/button/select_menu_panel.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/themed_text.h"
#include "widget/page/page_sight.h"

#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int avatarSize = 56;
constexpr int avatarTop = 12;

} // namespace

MasterInfo::MasterInfo(Actions actions, QWidget *parent)
    : QWidget(parent)
    , _actions(std::move(actions))
    , _name(new QLabel(this))
    , _avatar(new MasterAvatar(avatarSize, this))
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    // The top margin of 72 clears the avatar, which spans 12 to 68 and is placed by hand outside
    // the layout.
    column->setContentsMargins(16, avatarSize + 16, 16, 12);
    _name->setAlignment(Qt::AlignCenter);
    _name->setObjectName(QStringLiteral("MasterName"));
    ThemedText::follow(_name, [] { return themes::subtitle2().copyWith(std::nullopt, themes::colorText()); });
    column->addWidget(_name);
    _eventMasterInfo = EventBus::instance().registerEvent<EventMasterInfo>(
        this, [this](const EventMasterInfo &) { refresh(); });

    // The panel needs an anchor widget, but nothing is to be clicked there, so both have no size;
    // tap() supplies the position instead.
    auto *anchor = new QWidget;
    anchor->setFixedSize(0, 0);
    _controller = new CustomMenuController(this);
    MenuPanelOptions options;
    options.width = 184;
    options.enablePress = false;
    // The rows come from a callback, not a ready list, so they are built from the account as it is
    // when the panel asks.
    _menu = new AppMenuPanel(
        anchor, [this]() -> QCoro::Task<MenuData> { co_return menuRows(); }, options, _controller, this);
    _menu->setFixedSize(0, 0);
    refresh();
}

MasterInfo::~MasterInfo()
{
    // The function kept from registerEvent() is called here to end the subscription. The
    // controller is a child of this widget and is still alive at this point, so the menu can be
    // hidden through it.
    if (_eventMasterInfo)
        _eventMasterInfo();
    if (_controller)
        _controller->hideMenu();
}

QString MasterInfo::text() const
{
    return _name->text();
}

void MasterInfo::refresh()
{
    const qint64 uid = Master::uid();
    _name->setText(uid == 0 ? QStringLiteral("单机模式·未登录") : Master::name());
    _badge = Master::vipTypeValue() >= 2;
    _avatar->setAccount(Master::account().avatar, _badge);
    placeAvatar();
    PageSight::raise(this);
}

void MasterInfo::placeAvatar()
{
    // Must run again at each new width: at 200 the avatar starts at (200 - 56) / 2 = 72.
    _avatar->move((width() - avatarSize) / 2, avatarTop);
}

MenuData MasterInfo::menuRows()
{
    const qint64 vip = Master::vipTypeValue();
    // The expiry is kept in milliseconds since the epoch and is read for levels 2 and 3 alone.
    const QString expiry = vip == 2 || vip == 3
        ? Times::formatDate(QDateTime::fromMSecsSinceEpoch(Master::vipExpiredAt()))
        : QStringLiteral("尚未开通");
    // Title, value and action are captured by copy, as the menu calls both functions after this
    // method has returned.
    auto row = [this](const QString &title, const QString &value, std::function<void()> action) {
        return CustomMenuItem(
            [title, value] {
                auto *line = new QWidget;
                line->setFixedHeight(40);
                auto *layout = new QHBoxLayout(line);
                layout->setContentsMargins(16, 0, 16, 0);
                layout->addWidget(new QLabel(title));
                layout->addStretch();
                layout->addWidget(new QLabel(value));
                return line;
            },
            [this, action] {
                _controller->hideMenu();
                action();
            });
    };
    // Takes a member pointer, so one helper serves several callbacks; an empty callback makes the
    // row merely close the menu.
    auto open = [this](std::function<void()> Actions::*action) {
        return [this, action] {
            if (_actions.*action)
                (_actions.*action)();
        };
    };
    // The membership and the shop are for a signed-in account; an expired one signs in first.
    auto signedIn = [this](std::function<void()> action) {
        // The token is tested at the click and not when the rows are built, so a change while the
        // menu is open counts.
        return [this, action] {
            if (AccountPo::isSignedInToken(Master::token()))
                action();
            else if (_actions.signIn)
                _actions.signIn();
        };
    };
    MenuData data;
    data.items = {
        row(QStringLiteral("会员时限"), expiry, signedIn([] {
            detachLogged(MobilePrompts::showVipUpgrade(), QStringLiteral("MasterInfo.showVipUpgrade"));
        })),
        row(QStringLiteral("灵石商城"), QString::number(Master::ling()) + QStringLiteral("灵石"),
            signedIn(open(&Actions::shop))),
        row(QStringLiteral("帮助中心"), QString(), open(&Actions::help)),
        CustomMenuItem([] { return ThemedText::divider(); }),
        row(QStringLiteral("退出登录"), QString(),
            [this] {
                if (_actions.logout)
                    _actions.logout();
            }),
    };
    return data;
}

void MasterInfo::tap()
{
    if (Master::uid() == 0) {
        if (_actions.signIn)
            _actions.signIn();
        return;
    }
    // The menu opens at the middle of the box, 8 above its lower edge, in window coordinates: for
    // a 200 by 100 box that is the point (100, 92) mapped to the window.
    _controller->showMenu(QPointF(mapTo(window(), QPoint(width() / 2, height() - 8))));
}

void MasterInfo::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of the button outside the box cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void MasterInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAvatar();
}

AppImage *MasterInfo::avatar() const
{
    return _avatar->image();
}

IconFont *MasterInfo::badge() const
{
    return _avatar->badge();
}
