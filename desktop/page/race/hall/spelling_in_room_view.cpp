/*
 * Shows the room the account sits in with a button to enter it, or a short text when there is
 * none. rebuild throws away the whole content widget and builds it again from the vm's room, so no
 * label is updated in place and the owner has to call it after a room change. The texts are
 * recorded as they are added, and shownText joins that list.
 */
#include "desktop/page/race/hall/spelling_in_room_view.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/vm/spelling_hall_texts.h"
#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "module/spelling/spelling_room.h"
#include "tool/device/devices.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pixels of the room's name or intro before it is cut.
constexpr int inRoomTextWidth = 360;
} // namespace

SpellingInRoomView::SpellingInRoomView(SpellingHomeViewVm *homeVm, QWidget *parent)
    : QWidget(parent)
    , _homeVm(homeVm)
    , _deviceId(Devices::get().isReady() ? Devices::get().deviceId() : QString())
    , _layout(new QVBoxLayout(this))
{
    // The device id is read once, just before this first build, and not asked for again; rebuild
    // compares the room's device with it.
    rebuild();
}

QString SpellingInRoomView::shownText() const
{
    return _texts.join(QLatin1Char('\n'));
}

void SpellingInRoomView::rebuild()
{
    // The old labels and button go with their parent, so _enter, which pointed to one of them, is
    // cleared next. On the first call _content is null and the delete does nothing.
    delete _content;
    _enter = nullptr;
    _texts.clear();
    _content = new QWidget;
    _layout->addWidget(_content);
    auto *column = new QVBoxLayout(_content);
    const auto add = [&](QLayout *into, QLabel *label) {
        _texts << label->text();
        if (auto *box = qobject_cast<QBoxLayout *>(into))
            box->addWidget(label);
    };
    // _homeVm turns null when the vm is deleted; that looks the same as having no room, and _enter
    // stays null.
    if (!_homeVm || !_homeVm->hasRoom()) {
        auto *none = HallParts::text(QStringLiteral("无房间信息"), 14, themes::colorTextDisable);
        none->setAlignment(Qt::AlignCenter);
        add(column, none);
        return;
    }
    const SpellingHasRoomDto room = *_homeVm->hasRoom();
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    // The room's name and intro keep one line each, cut when they are longer.
    add(left, HallParts::oneLine(room.name, 22, inRoomTextWidth, std::nullopt, true));
    add(left, HallParts::oneLine(room.intro, 13, inRoomTextWidth, themes::colorTextDisable));
    QString online
        = QStringLiteral("在线：") + (room.deviceId == _deviceId ? QStringLiteral("本机") : room.deviceName);
    if (room.autoStart)
        online += QLatin1Char(' ') + SpellingHallTexts::autoStartText(room);
    add(left, HallParts::text(online, 13));
    // An open room in this program comes first, then the device: with none open, a room on this
    // device gives "重连拼字" and one on another device "切换本机拼字". Only the label differs; the click
    // asks for a reconnect in all three cases.
    const bool openHere = SpellingRoom::current() != nullptr;
    const QString enterText = openHere ? QStringLiteral("进入房间")
        : room.deviceId == _deviceId   ? QStringLiteral("重连拼字")
                                       : QStringLiteral("切换本机拼字");
    _enter = new QPushButton(enterText);
    _enter->setFixedSize(160, 40);
    _texts << enterText;
    // Copied for the click handler, since room is local to this call.
    const qint64 roomNo = room.roomNo;
    connect(_enter, &QPushButton::clicked, this, [this, roomNo] {
        if (_homeVm)
            detachLogged(
                _homeVm->entryRoom(EntryType::reconnect, roomNo), QStringLiteral("SpellingInRoomView.enter"));
    });
    left->addWidget(_enter);
    left->addStretch();
    row->addLayout(left, 1);
    // The card on its picture, in front of the decorative circle.
    auto *art = new QWidget;
    art->setObjectName(QStringLiteral("InRoomArt"));
    art->setFixedSize(280, 220);
    // The circle covers x 60 to 280, up to the right edge of the art; the card covers x 0 to 220
    // and y 30 to 190. They overlap, and the card is drawn on top because it is created later.
    HallParts::picture(QStringLiteral("pic_pc_spelling_room_already_circle"), 220, 220, art)->move(60, 0);
    QWidget *card = HallParts::picture(QStringLiteral("pic_pc_spelling_room_already_card"), 220, 160, art);
    card->move(0, 30);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 16, 20, 16);
    const QColor onCard(Qt::white);
    add(cardColumn, HallParts::text(QStringLiteral("No.") + QString::number(room.roomNo), 18, onCard, true));
    add(cardColumn,
        HallParts::text(
            QString::number(room.count) + QLatin1Char('/') + QString::number(room.max), 16, onCard));
    add(cardColumn,
        HallParts::text(QStringLiteral("目标：") + SpellingHallTexts::conditionText(room), 14, onCard));
    row->addWidget(art, 0, Qt::AlignTop);
    // Until now the row had no parent widget; joining the column makes _content the parent of its
    // labels, button and art, so the next rebuild deletes them too.
    column->addLayout(row, 1);
    auto *note
        = HallParts::text(QStringLiteral("您已在拼字房间内，无法查看拼字大厅"), 13, themes::colorTextDisable);
    note->setAlignment(Qt::AlignCenter);
    add(column, note);
}
