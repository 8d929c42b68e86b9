/*
 * Shows one player's card and offers the actions that fit the viewer: reporting the player or
 * handing the room over to them. Which buttons appear is decided while the dialog is built, from
 * the account's uid and from the room's owner. Both actions close the card; a transfer is first
 * checked against the race's lifecycle and then runs through the room's actor.
 */
#include "desktop/page/race/room/spelling_player_info_dialog.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "module/account/master.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/avatar.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"
#include "widget/report/report_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The account's own card gets an empty cancel text in place of "举报".
StandardDialogOptions playerCardButtons(qint64 uid)
{
    StandardDialogOptions options;
    options.btnCancel = uid == Master::uid() ? QString() : QStringLiteral("举报");
    options.btnConfirm = QStringLiteral("知道了");
    options.btnAlignment = Qt::AlignHCenter | Qt::AlignBottom;
    return options;
}

DialogOptions playerCardSize()
{
    return DialogOptions::ofWidth(284);
}
} // namespace

// player.uid is read for the buttons before player is moved into _player, because the base class
// is initialised ahead of the members.
SpellingPlayerInfoDialog::SpellingPlayerInfoDialog(
    std::shared_ptr<SpellingRoom> room, PlayerInfo player, QWidget *parent)
    : StandardDialog(playerCardButtons(player.uid), playerCardSize(), parent)
    , _room(std::move(room))
    , _player(std::move(player))
{
    setMinimumHeight(284);
}

SpellingPlayerInfoDialog::~SpellingPlayerInfoDialog()
{
    disposeState();
}

QWidget *SpellingPlayerInfoDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *avatar = Avatar::create(
        _player.avatar, 164, Avatar::Options {8, QStringLiteral("pic_avatar"), ImageShape::rectangle});
    column->addWidget(avatar, 0, Qt::AlignHCenter);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addStretch();
    if (_player.vipType.value() != VipType::free)
        nameRow->addWidget(new IconFont(QStringLiteral("ic_pc_vip"), 12));
    _name = ThemedText::text(_player.name, 14);
    _name->setWordWrap(true);
    // Caps a wrapped name at three lines: with a line spacing of 18 the label grows to 54 at most.
    _name->setMaximumHeight(_name->fontMetrics().lineSpacing() * 3);
    nameRow->addWidget(_name);
    nameRow->addStretch();
    column->addLayout(nameRow);

    // Without this condition _transfer stays null, so transferButton() can return null even after
    // the body is built.
    if (_room && _room->game().isOwner() && _player.uid != _room->uid()) {
        _transfer = new OutlineBtn(QStringLiteral("转让房主"), true, [this] { transferOwner(); });
        column->addWidget(_transfer, 0, Qt::AlignHCenter);
    }
    return body;
}

// The lifecycle is checked at the click, since the race may have started while the card was open;
// in that case the card stays open after the toast.
void SpellingPlayerInfoDialog::transferOwner()
{
    if (!_room)
        return;
    if (_room->game().lifecycle() != Lifecycle::prepare) {
        Toasts::showInfo(QStringLiteral("开赛后不能转让房主"));
        return;
    }
    auto room = _room;
    const qint64 uid = _player.uid;
    // The task captures the room and the uid by value and not the dialog, which is dismissed right
    // after. The actor is looked up when the task runs, and nothing happens if it is not an
    // owner's by then.
    room->perform([room, uid] {
        auto actor = room->actor();
        if (auto *owner = dynamic_cast<SpellingActorOwner *>(actor.get()))
            owner->transferOwner(uid);
    });
    dismiss();
}

// The report data is filled in before dismiss(), while the members are surely there. Without a
// room the room number is 0.
void SpellingPlayerInfoDialog::onCancel()
{
    ReportData data;
    data.uid = _player.uid;
    data.scene = QStringLiteral("spelling");
    data.roomNo = _room ? _room->roomNo() : 0;
    dismiss();
    auto *report = new ReportDialog(data);
    report->open();
}
