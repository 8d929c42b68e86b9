/*
 * Shows the view model's rooms as a grid of cards, or a message when there are none. Each
 * roomsChanged signal rebuilds all cards through refresh, which then lays them out, picks the list
 * or the empty view and tells the pager. A resize only moves existing cards, and only when the
 * number of columns changes. The pager asks for further pages through callbacks that check whether
 * the state has started.
 */
#include "desktop/page/race/hall/spelling_hall_view.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/vm/spelling_hall_texts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/list/list_pager.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cardWidth = 260;
constexpr int cardHeight = 105;

} // namespace

SpellingHallView::SpellingHallView(QWidget *parent)
    : StateOf<SpellingHallViewVm>(parent)
{
    auto *layout = new QStackedLayout(this);
    _empty = new HallEmptyView;
    layout->addWidget(_empty);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _grid = new QWidget;
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(12, 12, 12, 12);
    _gridLayout->setSpacing(12);
    _scroll->setWidget(_grid);
    // The cards lie on the page's own colour, in day and night alike.
    _grid->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll);
    ListPager::Source source;
    // Only once page 1 has come: the first page and a refresh are the view model's own.
    source.hasMore = [this] { return isStarted() && vm()->page() >= 1 && vm()->hasNext(); };
    // Counts as busy before the state starts, so no load is asked of a view model that is not
    // there yet.
    source.busy = [this] { return !isStarted() || vm()->loading(); };
    source.load = [this] { return vm()->loadMore(); };
    source.rowCount = [this] { return isStarted() ? int(vm()->rooms().size()) : 0; };
    _pager = new ListPager(_scroll, std::move(source), this);
}

SpellingHallView::~SpellingHallView()
{
    disposeState();
}

void SpellingHallView::initState()
{
    // Connected before the first refresh, which shows whatever the view model already holds.
    connect(vm(), &SpellingHallViewVm::roomsChanged, this, &SpellingHallView::refresh);
    refresh();
}

// Does nothing before the state has started.
void SpellingHallView::becameVisible()
{
    if (isStarted())
        detachLogged(vm()->refreshRooms(), QStringLiteral("SpellingHallView.refreshRooms"));
}

QLabel *SpellingHallView::emptyLabel() const
{
    return _empty->label();
}

QString SpellingHallView::cardText(int index) const
{
    // An index out of range gives an empty string.
    return index >= 0 && index < _cardTexts.size() ? _cardTexts[index] : QString();
}

// Rebuilds everything instead of comparing old and new rooms. _cards and _cardTexts are cleared
// together because they share indexes.
void SpellingHallView::refresh()
{
    qDeleteAll(_cards);
    _cards.clear();
    _cardTexts.clear();
    for (const auto &room : vm()->rooms())
        _cards << buildRoomItem(room);
    // Zero never equals a computed column count, so layoutCards cannot return early and leave the
    // new cards unplaced.
    _columns = 0;
    layoutCards();
    auto *stack = static_cast<QStackedLayout *>(layout());
    if (_cards.isEmpty()) {
        if (vm()->loading())
            _empty->showLoading();
        else
            _empty->showText(QStringLiteral("暂无拼字房间\n快去创建一个吧"));
        stack->setCurrentWidget(_empty);
    } else {
        stack->setCurrentWidget(_scroll);
    }
    // Comes last, when the new cards are in the grid and the right page is showing.
    _pager->rowsChanged();
}

void SpellingHallView::layoutCards()
{
    // 24 is the two side margins and 12 the gap, counted after the last card too: a width of 1000
    // gives 976 / 272 = 3 columns, and 839 gives 2. A view narrower than one card still gets one
    // column.
    const int columns = std::max(1, (width() - 24) / (cardWidth + 12));
    if (columns == _columns)
        return;
    _columns = columns;
    // Fills row by row: with 3 columns, card 4 goes to row 1, column 1. On a resize this moves
    // cards already in the grid.
    for (int i = 0; i < _cards.size(); ++i)
        _gridLayout->addWidget(_cards[i], i / columns, i % columns);
    // Only the row below the last card stretches: an earlier last row must not keep its stretch.
    for (int row = 0; row < _gridLayout->rowCount(); ++row)
        _gridLayout->setRowStretch(row, 0);
    // Rounds up to the first free row: 7 cards in 3 columns fill rows 0 to 2, so row 3, (7 + 2) /
    // 3, takes the spare height and keeps the cards at the top.
    _gridLayout->setRowStretch(int(_cards.size() + columns - 1) / columns, 1);
}

void SpellingHallView::resizeEvent(QResizeEvent *event)
{
    StateOf<SpellingHallViewVm>::resizeEvent(event);
    layoutCards();
}

// Also appends the card's text to _cardTexts, so it must run once for each card and in the cards'
// order.
QWidget *SpellingHallView::buildRoomItem(const SpellingRoomDto &room)
{
    auto *card = new StableBtn;
    card->setFixedHeight(cardHeight);
    card->setMinimumWidth(cardWidth);
    card->setFeedbackRadius(8);
    card->setFillColor(room.started ? themes::colorBackground2() : themes::colorBackground());
    // Captures a copy of the room, so the tap still works if the view model's list has been
    // replaced.
    card->setOnPressed([this, room] { vm()->tapRoom(room); });
    auto *row = new QHBoxLayout(card);
    // A started room is grey whatever its type; the type decides the colour only while the race
    // has not begun.
    const QColor modeColor = room.started ? themes::colorIconInactivate()
        : room.play == 1                  ? themes::colorPrimary()
                                          : themes::colorWarn();
    // The mode's glyph, white on a disc of the mode's colour.
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("HallRoomMode"));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(GlyphIcon::pixmap(room.play == 1 ? Glyphs::wordRace : Glyphs::timeRace, 20, Qt::white,
        qApp ? qApp->devicePixelRatio() : 1.0));
    // The radius is half of 36, which makes the square label a disc.
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:18px;").arg(modeColor.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->addWidget(ThemedText::oneLine(room.name, 14, 150, std::nullopt, true));
    column->addWidget(ThemedText::oneLine(room.intro, 12, 150, themes::colorTextDisable));
    const QString number = QStringLiteral("No.") + QString::number(room.roomNo);
    const QString condition = SpellingHallTexts::conditionText(room);
    column->addWidget(ThemedText::wrapping(ThemedText::text(number + QLatin1Char(' ') + condition, 12)));
    // A started room shows the midway hint instead of its automatic start; an empty text adds no
    // label.
    const QString mark
        = room.started ? QStringLiteral("可以中途加入") : SpellingHallTexts::autoStartText(room);
    if (!mark.isEmpty())
        column->addWidget(ThemedText::wrapping(ThemedText::text(mark, 11, themes::colorPrimary)));
    row->addLayout(column, 1);
    auto *right = new QVBoxLayout;
    if (room.lock) {
        auto *lock = GlyphIcon::following(Glyphs::padlock, 14, [] { return themes::colorIconActivate(); });
        lock->setObjectName(QStringLiteral("HallRoomLock"));
        right->addWidget(lock, 0, Qt::AlignRight);
    }
    const QString occupancy = QString::number(room.count) + QLatin1Char('/') + QString::number(room.max);
    right->addStretch();
    right->addWidget(
        ThemedText::wrapping(ThemedText::text(occupancy, 22, themes::colorTextDisable)), 0, Qt::AlignRight);
    row->addLayout(right);
    QStringList texts {room.name, room.intro, number, condition, occupancy};
    if (!mark.isEmpty())
        texts << mark;
    _cardTexts << texts.join(QLatin1Char(' '));
    return card;
}
