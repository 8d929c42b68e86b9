/*
 * Draws the live ranking as one row per player record, in the order the actor returns them. A
 * record listener calls rebuild(), which discards the rows and makes new ones, while the word
 * counters are kept by uid so that their animation carries on. rankTexts() and nameTexts() read
 * the labels of the latest rebuild, whereas wordsTextOf() reads the recorded numbers.
 */
#include "desktop/page/race/room/spelling_room_record.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/theme/themes.h"
#include "widget/display/number_animation.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr uint pointerGlyph = 59119;

QColor toneColor(SpellingRoomTexts::RankTone tone)
{
    switch (tone) {
    case SpellingRoomTexts::RankTone::waived:
        return themes::colorTextDisable();
    case SpellingRoomTexts::RankTone::highlight:
        return themes::colorWarn();
    // Leaves the switch for the return at the end, which also serves a value outside the listed
    // tones.
    case SpellingRoomTexts::RankTone::normal:
        break;
    }
    return themes::colorText();
}

} // namespace

SpellingRoomRecord::SpellingRoomRecord(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : QWidget(parent)
    , _room(std::move(room))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll);
    // The constructor only sets up an empty scrolling list; the rows come from rebuild() through
    // this listener.
    new PlayerRecordListener([this] { rebuild(); }, _room->game(), this);
}

SpellingRoomRecord::~SpellingRoomRecord() = default;

void SpellingRoomRecord::rebuild()
{
    if (!_rows)
        return;
    // The counts outlive the rows: each keeps counting from what it shows.
    for (NumberAnimation *count : std::as_const(_counts))
        count->setParent(this);
    // The counters must have left the rows by now: deleting a row deletes its children too, and
    // _counts would be left with dangling pointers.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        // The closing stretch is an item without a widget, hence the test. takeAt() hands the item
        // over, so it is deleted here.
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    // These still point at labels of rows waiting for deletion, so they are emptied before the new
    // rows fill them.
    _ranks.clear();
    _names.clear();
    _rowWidgets.clear();
    _separator = nullptr;

    std::vector<PlayerRecord> records;
    try {
        records = _room->actor()->getRecords();
    } catch (const std::exception &) {
        // Before the race there is nothing to rank: the list stays empty.
    }
    const auto separatorAt = SpellingRoomTexts::waivedSeparatorAt(records);
    const int count = int(records.size());
    for (int i = 0; i < count; ++i) {
        const PlayerRecord &record = records[size_t(i)];
        // The separator is an extra item and takes up no rank: at index 3 it stands above the
        // fourth row, which still counts as rank 4.
        if (separatorAt == i) {
            _separator = new QWidget;
            _separator->setFixedHeight(34);
            auto *line = new QHBoxLayout(_separator);
            line->addWidget(ThemedText::divider(), 1);
            line->addWidget(ThemedText::text(QStringLiteral("以下选手已弃权"), 12, themes::colorTextDisable));
            line->addWidget(ThemedText::divider(), 1);
            _rows->addWidget(_separator);
        }
        auto *row = new QWidget;
        row->setFixedHeight(rowHeight);
        race_room_parts::opensPlayerCard(row, _room, record.uid);
        _rowWidgets << row;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 8, 0);
        line->setSpacing(6);
        // Each row gets this narrow column so that the ranks line up; only the user's own row has
        // a glyph in it.
        auto *pointer = new QWidget;
        pointer->setFixedWidth(12);
        if (record.uid == _room->uid()) {
            auto *glyph = GlyphIcon::following(
                pointerGlyph, 12, [] { return themes::colorPrimary(); }, pointer);
            glyph->setGeometry(0, 20, 12, 12);
        }
        line->addWidget(pointer);
        const auto tone = SpellingRoomTexts::rankTone(count, i + 1, record.waived);
        auto *rank
            = ThemedText::text(SpellingRoomTexts::rankLabel(i + 1, record.waived), 14, toneColor(tone), true);
        rank->setFixedWidth(20);
        rank->setAlignment(Qt::AlignCenter);
        _ranks << rank;
        line->addWidget(rank);

        // Gives the row something to show right away; the SpellingPlayer callback below writes the
        // name again when it is called.
        const PlayerInfo info = PlayerCenter::fastGetPlayInfo(record.uid);
        auto *avatar = race_room_parts::playerAvatar(_room, info, 32, false);
        if (record.waived)
            race_room_parts::veilAvatar(avatar);
        auto *dot = new QWidget(avatar);
        // The avatar is asked for at 32, so a dot of 10 placed at 22 ends exactly in its bottom
        // right corner, and a radius of 5 makes it round.
        dot->setGeometry(22, 22, 10, 10);
        dot->setStyleSheet(
            QStringLiteral("background:%1;border-radius:5px;")
                .arg((record.active ? themes::colorPrimary() : themes::colorIconInactivate()).name()));
        line->addWidget(avatar);

        auto *middle = new QVBoxLayout;
        middle->setSpacing(4);
        auto *top = new QHBoxLayout;
        auto *name = ThemedText::text(info.name, 12);
        name->setMinimumWidth(10);
        _names << name;
        new SpellingPlayer(
            [name](const PlayerInfo &fetched) { ThemedText::setOneLine(name, fetched.name, 90); },
            _room->playerCenter(), record.uid, row);
        top->addWidget(name, 1);
        // Null for a uid that has had no row before.
        NumberAnimation *words = _counts.value(record.uid);
        TextStyle style;
        style.size = 12;
        style.weight = 400;
        style.color = record.waived ? themes::colorTextDisable() : themes::colorText();
        if (!words) {
            // Start and target are equal, so a new counter stands at the current number instead of
            // running up from zero. A kept one only gets a new target: showing 40 with 55
            // recorded, it runs from 40 to 55.
            words = new NumberAnimation(
                QStringLiteral("字"), int(record.words), int(record.words), style, countMs, this);
            _counts.insert(record.uid, words);
        } else {
            // A kept counter still has the colour it was made with, and the player may have waived
            // since.
            QPalette palette = words->palette();
            palette.setColor(QPalette::WindowText, style.color);
            words->setPalette(palette);
            words->setTarget(int(record.words));
        }
        _words.insert(record.uid, record.words);
        // Once this line joins the row's layout, the counter becomes a child of the row again.
        // Counters of players without a record stay with this widget.
        top->addWidget(words);
        middle->addLayout(top);
        middle->addWidget(race_room_parts::progressBar(record.progress, record.waived));
        line->addLayout(middle, 1);
        _rows->addWidget(row);
    }
    // Takes the spare height, so that a few rows stay together at the top.
    _rows->addStretch();
}

QStringList SpellingRoomRecord::rankTexts() const
{
    QStringList texts;
    for (const QLabel *rank : _ranks)
        texts << rank->text();
    return texts;
}

QStringList SpellingRoomRecord::nameTexts() const
{
    QStringList texts;
    for (const QLabel *name : _names)
        texts << name->text();
    return texts;
}

QString SpellingRoomRecord::wordsTextOf(qint64 uid) const
{
    // Gives the recorded number, which the counter may still be running towards, and an empty
    // string for a uid that never had a record.
    return _words.contains(uid) ? SpellingRoomTexts::words(_words.value(uid)) : QString();
}
