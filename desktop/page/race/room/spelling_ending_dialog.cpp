/*
 * Shows the report of a finished race, one row per ranked player, and lets the user go on to the
 * next round or leave the room. The constructor prepares the summary line and createBody() builds
 * the rows, keeping the rank, name and change labels so that their texts can be read back later.
 * Names and avatars are drawn by a callback that can run again when a profile arrives. Both
 * buttons act on the room that is current when they are pressed, not on the one the report was
 * made for.
 */
#include "desktop/page/race/room/spelling_ending_dialog.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Pixels of a player's name in a row before it is cut.
constexpr int reportNameWidth = 150;

StandardDialogOptions endingButtons()
{
    StandardDialogOptions options;
    options.btnCancel = QStringLiteral("退出房间");
    options.btnConfirm = QStringLiteral("继续下一轮");
    options.barrierDismissible = false;
    return options;
}

// Reads the labels as they are now, so a name drawn again after its profile arrived is returned in
// its new form.
QStringList textsOf(const QList<QLabel *> &labels)
{
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    return texts;
}
} // namespace

SpellingEndingDialog::SpellingEndingDialog(
    std::shared_ptr<SpellingRoom> room, SpellingEnding ending, QWidget *parent)
    : StandardDialog(endingButtons(), DialogOptions::ofWidth(size), parent)
    , _room(std::move(room))
    , _ending(std::move(ending))
{
    // The summary needs the room's rule; without a room it is not filled in.
    if (_room)
        _info = SpellingRoomTexts::reportInfo(_room->game().rule().condition(), _ending);
    setMinimumHeight(size);
}

SpellingEndingDialog::~SpellingEndingDialog()
{
    disposeState();
}

QWidget *SpellingEndingDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(race_room_parts::label(QStringLiteral("拼字战报"), 18, std::nullopt, true));
    column->addWidget(race_room_parts::label(_info, 12, themes::colorTextDisable()));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::Box);
    // Four rows of 52 pixels take 208 and fit; a fifth row, or four rows with the separator of 34,
    // makes the list scroll.
    scroll->setFixedHeight(220);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    const int count = int(_ending.ranks.size());
    // Index of the row that the separator goes above. The loop compares it before building the
    // row, so the label is added at most once, and _separator is not set here when no index
    // matches.
    const auto separatorAt = SpellingRoomTexts::waivedSeparatorAt(_ending.ranks);
    for (int i = 0; i < count; ++i) {
        const auto &rank = _ending.ranks[size_t(i)];
        if (separatorAt == i) {
            _separator
                = race_room_parts::label(QStringLiteral("以下选手已弃权"), 12, themes::colorTextDisable());
            _separator->setFixedHeight(34);
            static_cast<QLabel *>(_separator)->setAlignment(Qt::AlignCenter);
            rows->addWidget(_separator);
        }
        auto *row = new QWidget;
        row->setFixedHeight(52);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Places count from 1 while the index counts from 0, so the first entry is passed as place
        // 1. A waived player's row is greyed whatever the place.
        const auto tone = SpellingRoomTexts::rankTone(count, i + 1, rank.waived);
        const QColor toneColor = tone == SpellingRoomTexts::RankTone::waived ? themes::colorTextDisable()
            : tone == SpellingRoomTexts::RankTone::highlight                 ? themes::colorWarn()
                                                                             : themes::colorText();
        auto *place
            = race_room_parts::label(SpellingRoomTexts::rankLabel(i + 1, rank.waived), 14, toneColor, true);
        place->setFixedWidth(20);
        _ranks << place;
        line->addWidget(place);
        // An empty frame of fixed size that holds the avatar's place in the row; each draw
        // replaces its content.
        auto *avatar = new QWidget;
        avatar->setFixedSize(32, 32);
        line->addWidget(avatar);
        auto *middle = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        auto *name = race_room_parts::label(QString(), 12);
        _names << name;
        // The row follows the profile once it is fetched: name and avatar.
        const auto draw = [room = _room, avatar, name, waived = rank.waived](const PlayerInfo &player) {
            // Cuts the name to the given width, so a long one cannot push the word count out of
            // the row.
            ThemedText::setOneLine(name, player.name, reportNameWidth);
            // The veil is a child of the avatar and goes away with it, so it has to be laid over
            // each new image.
            QWidget *image = race_room_parts::drawAvatar(avatar, room, player, 32);
            if (waived)
                race_room_parts::veilAvatar(image);
        };
        // With a room, the callback is handed to a SpellingPlayer for this uid; without one, the
        // row is drawn once from what PlayerCenter has at hand. The callback captures a shared
        // pointer, so the room lives at least as long as a copy of it does.
        if (_room)
            new SpellingPlayer(draw, _room->playerCenter(), rank.uid, row);
        else
            draw(PlayerCenter::fastGetPlayInfo(rank.uid));
        top->addWidget(name, 1);
        top->addWidget(race_room_parts::label(SpellingRoomTexts::words(rank.words), 12,
            rank.waived ? themes::colorTextDisable() : themes::colorText()));
        middle->addLayout(top);
        middle->addWidget(race_room_parts::progressBar(rank.progress, rank.waived));
        line->addLayout(middle, 1);
        auto *change = race_room_parts::label(SpellingRoomTexts::lingChange(rank.lingChange), 12,
            rank.lingChange > 0 ? themes::colorPrimary() : themes::colorError());
        _changes << change;
        line->addWidget(change);
        rows->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top: two rows use only 104 of the
    // 220 pixels.
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return body;
}

QStringList SpellingEndingDialog::rankTexts() const
{
    return textsOf(_ranks);
}

QStringList SpellingEndingDialog::nameTexts() const
{
    return textsOf(_names);
}

QStringList SpellingEndingDialog::changeTexts() const
{
    return textsOf(_changes);
}

// Dismisses the report first, so it also closes when there is no room to go on with. Otherwise a
// seated player who is not yet prepared is set to prepared, and the room dialog is opened in each
// case.
void SpellingEndingDialog::onConfirm()
{
    dismiss();
    const auto room = SpellingRoom::current();
    if (!room) {
        Toasts::showInfo(QStringLiteral("当前不能继续拼字"));
        return;
    }
    // This local keeps the actor alive while the raw pointer taken from it is in use.
    auto actor = room->actor();
    auto *player = dynamic_cast<SpellingActorPlayer *>(actor.get());
    // An owner is left out, as are a player who is already prepared and an actor that is no player
    // at all.
    if (player && !dynamic_cast<SpellingActorOwner *>(actor.get()) && !player->isPrepare()) {
        room->perform([room] {
            // The actor is fetched again inside the job, because the role may have changed by the
            // time it runs; if it is no longer a player, nothing happens.
            auto again = room->actor();
            if (auto *seated = dynamic_cast<SpellingActorPlayer *>(again.get()))
                seated->prepare(true);
        });
    }
    SpellingRoomDialog::openRoom(room);
}

void SpellingEndingDialog::onCancel()
{
    dismiss();
    // With no current room there is nothing to leave and the dialog simply closes. The job
    // captures the shared pointer, which keeps the room alive until it has run.
    if (const auto room = SpellingRoom::current()) {
        room->perform([room] { room->actor()->leave(); });
    }
}
