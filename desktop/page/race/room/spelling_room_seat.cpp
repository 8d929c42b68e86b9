/*
 * Builds the card of seated players from the state of the room's game and sends presses back as
 * actions on the room's actor. Changes of player attributes, lifecycle or urge cooldown lead to
 * rebuild, which discards the rows and the button area and makes them anew, so pointers to them
 * hold only until the next rebuild. Kick and start ask a question first and test their condition
 * again after the answer, because the room can change while the dialog is open. The actions behind
 * kick, start, urge and prepare hold the room weakly and do nothing once it is gone.
 */
#include "desktop/page/race/room/spelling_room_seat.h"

#include "desktop/page/race/common/spelling_main_btn.h"
#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/vm/remind_btn_vm.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "desktop/page/race/room/vm/spelling_seat_rules.h"
#include "module/account/master.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "module/write/task_manager.h"
#include "tool/config/app_config.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr uint readyGlyph = 0xE6A8;
// Pixels of a seat's name before it is cut.
constexpr int seatNameWidth = 100;

// The owner is tested first, so an owner whom the game also counts as a player still gets the
// owner's texts.
SpellingRoomTexts::Role roleIn(const SpellingGame &game)
{
    if (game.isOwner())
        return SpellingRoomTexts::Role::owner;
    return game.isPlayer() ? SpellingRoomTexts::Role::player : SpellingRoomTexts::Role::audience;
}

// Asks a question of the room, then runs `then` on "确定".
void askThen(const QString &title, const QString &text, QWidget *context, std::function<void()> then)
{
    auto *dialog = new ConfirmDialog({title, text});
    // The dialog can outlive the widget that asked; the guard turns null then and the answer is
    // dropped.
    QPointer<QWidget> guard(context);
    auto completion = dialog->open();
    SpellingRoomDialog::closesWithRoom(dialog);
    // The coroutine gets its state as parameters, which are copied or moved into its frame.
    // Captures would live in the lambda object, which is destroyed when askThen returns, while the
    // coroutine is still waiting for the answer.
    auto wait
        = [](Completer<QVariant> done, QPointer<QWidget> guard, std::function<void()> then) -> QCoro::Task<> {
        const QVariant result = co_await done;
        // A result that does not convert to true, such as an empty one, counts as a refusal.
        if (guard && result.toBool())
            then();
    };
    detachLogged(wait(std::move(completion), guard, std::move(then)), QStringLiteral("SpellingRoomSeat.ask"));
}

// The room's invitation link: the web address of room links and the number.
QString shareUrl(const SpellingRoom &room)
{
    // Room number 123 gives the configured base followed by "/s/123"; the slash comes from here,
    // not from the base.
    return AppConfig::roomLinkUrl() + QStringLiteral("/s/") + QString::number(room.roomNo());
}

} // namespace

SpellingRoomSeat::SpellingRoomSeat(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : QWidget(parent)
    , _room(std::move(room))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    _header = ThemedText::text(QString(), 12);
    head->addWidget(_header);
    head->addStretch();
    auto *invite = new OutlineBtn(QStringLiteral("邀请拼字"), true, [this] { this->invite(); });
    invite->setFixedHeight(28);
    head->addWidget(invite);
    auto *headBox = new QWidget;
    headBox->setFixedHeight(44);
    headBox->setLayout(head);
    column->addWidget(headBox);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setWidget(list);
    // The stretch factor gives the list the spare height, so the header, tips and buttons keep
    // their place while the rows scroll.
    column->addWidget(scroll, 1);

    _tips = ThemedText::text(QString(), 12, themes::colorTextDisable);
    _tips->setAlignment(Qt::AlignCenter);
    column->addWidget(_tips);
    // An empty holder that stays in the column; each rebuild swaps only its content.
    _operate = new QWidget;
    column->addWidget(_operate);

    auto &game = _room->game();
    // Made before the connections below, since buildOperate reads it without a null check.
    _remindVm = new RemindBtnVm(
        [room = std::weak_ptr<SpellingRoom>(_room)]() -> std::optional<int> {
            // Neither a closed room nor a missing own attribute is an error here: both read as no
            // cooldown.
            auto open = room.lock();
            const PlayerAttr *own = open ? open->game().selfAttr() : nullptr;
            return own ? own->remindCooldown : std::nullopt;
        },
        game.env().scheduler, this);
    connect(_remindVm, &RemindBtnVm::changed, this, &SpellingRoomSeat::rebuild);
    new PlayerAttrListener([this] { rebuild(); }, game, this);
    // Queued, so the rebuild runs from the event loop after the code that changed the lifecycle
    // has returned, not in the middle of it.
    connect(&game, &SpellingGame::lifecycleChanged, this, &SpellingRoomSeat::rebuild, Qt::QueuedConnection);
}

SpellingRoomSeat::~SpellingRoomSeat() = default;

void SpellingRoomSeat::rebuild()
{
    if (!_rows)
        return;
    const auto &game = _room->game();
    const auto actor = _room->actor();
    const auto seats = actor->getPlayingSeats();
    _header->setText(SpellingRoomTexts::seatHeader(int(seats.size()), _room->record().max));
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through deleteLater because a rebuild may be running inside a handler of that
    // same row. The trailing stretch is an item without a widget and is only deleted.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    // The old marks belong to rows that are about to be deleted; buildRow then adds one entry per
    // seat, in seat order.
    _marks.clear();
    for (const PlayerAttr &seat : seats)
        _rows->addWidget(buildRow(seat.uid, seat.platform, seat.prepared));
    _rows->addStretch();
    _tips->setText(SpellingRoomTexts::seatTips(roleIn(game), game.lifecycle(), int(seats.size()),
        actor->playerPrepareCount(), game.countdown(), game.getPlayerRank(game.uid())));
    race_room_parts::replaceContent(_operate, buildOperate());
}

// Builds one seat's row and appends exactly one entry to _marks, so it must be called once per
// seat and in seat order.
QWidget *SpellingRoomSeat::buildRow(qint64 uid, quint32 platform, bool prepared)
{
    auto *row = new QWidget;
    row->setFixedHeight(48);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const PlayerInfo info = PlayerCenter::fastGetPlayInfo(uid);
    auto *avatarHolder = new QWidget;
    avatarHolder->setFixedSize(32, 32);
    race_room_parts::replaceContent(avatarHolder, race_room_parts::playerAvatar(_room, info, 32, true));
    line->addWidget(avatarHolder);
    // A platform without a glyph leaves no gap: the name moves up to the avatar.
    if (const auto glyph = SpellingSeatRules::platformGlyph(platform))
        line->addWidget(GlyphIcon::following(uint(*glyph), 16, [] { return themes::colorIconInactivate(); }));
    auto *name = ThemedText::text(QString(), 13);
    name->setMinimumWidth(10);
    ThemedText::setOneLine(name, info.name, seatNameWidth);
    line->addWidget(name, 1);
    // The profile arrives later: the name follows it.
    auto *player = new SpellingPlayer(
        [name](const PlayerInfo &fetched) { ThemedText::setOneLine(name, fetched.name, seatNameWidth); },
        _room->playerCenter(), uid, row);
    Q_UNUSED(player)

    const auto &game = _room->game();
    // The mark depends on the viewer as well as on the seat: whether the viewer is the owner and
    // their membership type, then whether this seat is the owner's and whether it is prepared.
    const auto mark
        = SpellingSeatRules::prepareMark(game.isOwner(), Master::vipType(), uid == game.owner(), prepared);
    QWidget *markView = nullptr;
    switch (mark) {
    case SpellingSeatRules::PrepareMark::none:
        break;
    case SpellingSeatRules::PrepareMark::kick:
    case SpellingSeatRules::PrepareMark::forceKick: {
        // One branch serves both kicks; the flag picks the object name and the colour here, and
        // later the question's text and the check after it.
        const bool forced = mark == SpellingSeatRules::PrepareMark::forceKick;
        auto *kick = new StableBtn;
        kick->setObjectName(forced ? QStringLiteral("forceKick") : QStringLiteral("kick"));
        kick->setFixedSize(24, 24);
        auto *glyph = new GlyphIcon(
            SpellingSeatRules::kickGlyph, 16, forced ? themes::colorPrimary() : themes::colorError(), kick);
        // Centres the 16 pixel glyph in the 24 pixel button: (24 - 16) / 2 = 4.
        glyph->move(4, 4);
        // The handler keeps the uid, not the attributes, so askKick can look up the player's state
        // as it is at the answer.
        kick->setOnPressed([this, uid, forced] { askKick(uid, forced); });
        markView = kick;
        break;
    }
    case SpellingSeatRules::PrepareMark::ownerBadge:
        markView = new IconFont(QStringLiteral("ic_pc_spelling_room_house_keeper_mini"), 16);
        markView->setObjectName(QStringLiteral("owner"));
        break;
    case SpellingSeatRules::PrepareMark::prepared:
        markView = GlyphIcon::following(readyGlyph, 16, [] { return themes::colorPrimary(); });
        markView->setObjectName(QStringLiteral("prepared"));
        break;
    }
    if (markView) {
        line->addWidget(markView);
        _marks << markView;
    } else {
        // A seat without a mark still takes a place, which keeps index i of _marks on seat i.
        _marks << nullptr;
    }
    return row;
}

// Makes the buttons for the current role. The owner gets start, a player gets urge and prepare,
// and with another actor the box stays empty.
QWidget *SpellingRoomSeat::buildOperate()
{
    // The buttons are forgotten first, so their getters return null whenever this build does not
    // make them, instead of pointing at the replaced ones.
    _start = nullptr;
    _remind = nullptr;
    _prepare = nullptr;
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto &game = _room->game();
    // Once the start countdown begins the card can still be shown, but nothing on it can be
    // pressed here.
    if (game.lifecycle() != Lifecycle::prepare)
        return box;
    const auto actor = _room->actor();
    if (auto *owner = dynamic_cast<SpellingActorOwner *>(actor.get())) {
        // The condition for starting is the same one that lets a player urge the owner. The
        // owner's actor is not a source for it here, so a temporary player actor on the same game
        // is asked.
        SpellingActorPlayer check(game);
        const bool can = check.canRemind();
        _start = new SpellingMainBtn(QStringLiteral("开始拼字"), can, std::nullopt,
            can ? std::function<void()>([this] { askStart(); }) : nullptr);
        line->addWidget(_start, 1);
        Q_UNUSED(owner)
    } else if (auto *player = dynamic_cast<SpellingActorPlayer *>(actor.get())) {
        const bool can = player->canRemind();
        // Two conditions meet: the room must be ready for an urge and no pause may be running.
        // With 12 seconds left the label is "12s" and the button has no handler, even if can is
        // true.
        const bool enabled = _remindVm->enabled(can);
        std::weak_ptr<SpellingRoom> weak = _room;
        _remind = new SpellingMainBtn(_remindVm->label(), enabled, std::nullopt,
            enabled ? std::function<void()>([this, weak] {
                auto room = weak.lock();
                if (!room)
                    return;
                // The action holds the room strongly, so the room stays alive until the action has
                // been run or dropped. The actor is fetched inside it, as the role may differ by
                // then.
                room->perform([room] {
                    auto actor = room->actor();
                    if (auto *player = dynamic_cast<SpellingActorPlayer *>(actor.get()))
                        player->remind();
                });
                // Placed after perform because urged reads the cooldown at the moment it is
                // called.
                _remindVm->urged();
            })
                    : nullptr);
        const bool prepared = player->isPrepare();
        // Both states stay pressable: "已准备" takes the preparation back.
        _prepare = new SpellingMainBtn(prepared ? QStringLiteral("已准备") : QStringLiteral("准备"),
            !prepared, std::nullopt, [weak, prepared] {
                auto room = weak.lock();
                if (!room)
                    return;
                // The flag is the state at the time the button was built, so a press asks for the
                // opposite of what the button showed. The rebuild after a change of the players
                // supplies a button with the new flag.
                room->perform([room, prepared] {
                    auto actor = room->actor();
                    if (auto *player = dynamic_cast<SpellingActorPlayer *>(actor.get()))
                        player->prepare(!prepared);
                });
            });
        line->addWidget(_remind, 1);
        line->addWidget(_prepare, 1);
    }
    return box;
}

void SpellingRoomSeat::invite()
{
    QGuiApplication::clipboard()->setText(SpellingSeatRules::inviteText(shareUrl(*_room)));
    Toasts::showInfo(QStringLiteral("分享链接已复制，快去发送吧！"));
    taskDailyTrigger();
}

void SpellingRoomSeat::askKick(qint64 uid, bool forced)
{
    const QString text = forced ? QStringLiteral("该玩家已准备，是否将其强制踢出房间？")
                                : QStringLiteral("该玩家当前尚未准备，是否将其踢出房间？");
    std::weak_ptr<SpellingRoom> weak = _room;
    askThen(QStringLiteral("踢出房间"), text, this, [weak, uid, forced] {
        auto room = weak.lock();
        if (!room)
            return;
        // The player may have left while the question was open; then there are no attributes and
        // nothing is sent. Otherwise the rule gets the kind of kick that was asked for and the
        // present preparation: a plain kick asked before the player prepared is judged with forced
        // false and prepared true.
        const PlayerAttr *attr = room->game().attrOf(uid);
        if (!attr
            || !SpellingSeatRules::kickStillAllowed(
                forced, room->game().isOwner(), Master::vipType(), attr->prepared))
            return;
        room->perform([room, uid] {
            auto actor = room->actor();
            // If this user is no longer the owner the cast gives null and the kick is dropped.
            if (auto *owner = dynamic_cast<SpellingActorOwner *>(actor.get()))
                owner->kick(uid);
        });
    });
}

void SpellingRoomSeat::askStart()
{
    std::weak_ptr<SpellingRoom> weak = _room;
    askThen(QStringLiteral("操作确认"), QStringLiteral("所有人均已准备，是否确定开始拼字？"), this, [weak] {
        auto room = weak.lock();
        // Someone may have taken the preparation back while the question was open, so the test
        // that enabled the button is repeated.
        if (!room || !SpellingActorPlayer(room->game()).canRemind())
            return;
        room->perform([room] {
            auto actor = room->actor();
            if (auto *owner = dynamic_cast<SpellingActorOwner *>(actor.get()))
                owner->start();
        });
    });
}
